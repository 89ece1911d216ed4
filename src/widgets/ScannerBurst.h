#pragma once

#include <QtGlobal>

class QKeyEvent;

namespace vxr {

class Clock;

// Tells a barcode scanner from a person at the keyboard: a scanner types its
// code as a burst, each key a few milliseconds after the one before, and ends
// it with Enter; nobody types four keys and Enter that fast.
class ScannerBurst
{
public:
    // At most this long between two keys of a burst.
    static constexpr qint64 MaxGapMsecs = 35;
    // At least this many typed keys before the Enter ("P200").
    static constexpr int MinKeys = 4;

    explicit ScannerBurst(const Clock &clock) : m_clock(clock) { }

    // Every key press the window sees, once, before it takes effect. True when
    // it is the Enter that ends a burst.
    bool endsBurst(const QKeyEvent *event);
    // True when the key just seen began a new run of typed keys: the window as
    // it stands is what a burst would be undone to.
    bool beganRun() const { return m_runBegan; }

private:
    const Clock &m_clock;
    qint64 m_lastAt = 0;
    bool m_anyKey = false;
    int m_run = 0;
    bool m_runBegan = false;
};

} // namespace vxr
