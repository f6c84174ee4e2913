#pragma once

#include "series/selvar680/frmSelvar680Form.h"
#include "tests/support/kit/SeriesTestSupport.h"

#include <QList>
#include <QString>

#include <cstdint>

// A frame that shows whichever page index the test sets and records the replies that reach it.
class SvRecordingFrame : public ReplyRecordingFrame {
public:
    using ReplyRecordingFrame::ReplyRecordingFrame;
};

inline TFormDeviceLogic::UIFrameFactory SvRecordingFrameClass() { return RecordingFrameFactory<SvRecordingFrame>(); }

// The device factory's model adoption for the submeters, recorded.
class SvShell : public ModelAdoptingShell<TFormSelvar680Form> {
public:
    bool LoggingActive() const override { return loggingRunning; }
    bool loggingRunning = false;
};

// The identity block of a submeter ("x" after the model code), then 18 registers the logic
// form does not use.
inline QList<uint16_t> SvIdentityBlock(const char* code, char variant, const char* firmware)
{
    QList<uint16_t> words = MeterIdentityBlock(code, 'x', variant, firmware);
    words += QList<uint16_t>(18, 0);
    return words;
}

// Two registers of a signed 32-bit count, high word first.
inline QList<uint16_t> Int32Words(qint32 value)
{
    return {uint16_t(quint32(value) >> 16), uint16_t(quint32(value) & 0xFFFF)};
}
