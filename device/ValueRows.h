#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <type_traits>

// The labelled values of a page shown from the words of a reply block: the text of one value,
// the formatters of a series' format named as such texts, and the rows of the value tables.

// The text of one value of a reply block, from the words of the block and the value's first
// word; Source is what the series formats with (its format or its logic form).
template <class Source>
using WordFormatter = QString (*)(const Source& source, const QList<uint16_t>& words, int word);

namespace WordFormatterDetail {
// A formatter member of the source, or a static one that needs no source.
template <auto Formatter, class Source, class... Words>
QString Apply(const Source& source, Words... words)
{
    if constexpr (std::is_member_function_pointer_v<decltype(Formatter)>)
        return (source.*Formatter)(words...);
    else
        return Formatter(words...);
}
}  // namespace WordFormatterDetail

// A one-register formatter of the series (Format(raw)) as the word formatter of its word, so a
// table names &Format::FormatVoltage instead of a function written for it.
template <auto Formatter, class Source>
QString RegisterWord(const Source& source, const QList<uint16_t>& words, int word)
{
    return WordFormatterDetail::Apply<Formatter>(source, words[word]);
}

// A register-pair formatter (Format(high, low)) as the word formatter of its first word: the
// word and the next, high word first.
template <auto Formatter, class Source>
QString RegisterPair(const Source& source, const QList<uint16_t>& words, int word)
{
    return WordFormatterDetail::Apply<Formatter>(source, words[word], words[word + 1]);
}

// One labelled value of a page: its label's name and caption, the block and word it is shown
// from and its formatter. A row without a name keeps its place in a grid empty.
template <class Source>
struct BlockValueRow {
    const char* name;
    const char* caption;
    uint16_t block;
    int word;
    WordFormatter<Source> format;
};

// The same in one of a page's named panels. A row without a formatter is a state or a value the
// page sets itself. Text is QString where a series builds the names.
template <class Source, class Text = const char*>
struct PanelValueRow {
    Text panel{};
    Text name{};
    Text caption{};
    uint16_t block = 0;
    int word = 0;
    WordFormatter<Source> format = nullptr;
};
