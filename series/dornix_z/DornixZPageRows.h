#pragma once

#include "device/ValueRows.h"

#include <QList>
#include <QString>

#include <cstdint>

class TFormDornixZForm;

// A value text from the words of a reply block, and the colour it is shown in (nullptr: the
// label keeps its colour).
using ZFormatter = WordFormatter<TFormDornixZForm>;
using ZColourer = const char* (*)(const QList<uint16_t>& words, int word);

// One labelled value of a page: the panel it sits in, its label and caption, and the block and
// word it is shown from. The page builds its labels from these rows and the display fills them
// from the same rows, so the two cannot drift apart.
struct ZValueRow : PanelValueRow<TFormDornixZForm, QString> {
    ZColourer colour = nullptr;
};

// The value rows of a page id (empty for a page without labelled values).
const QList<ZValueRow>& DornixZValueRows(int pageId);
