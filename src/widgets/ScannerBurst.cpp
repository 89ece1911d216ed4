/*
 * Watches each key press with a steady clock and counts runs of typed keys that follow each other
 * within 35 ms; an Enter coming that fast after a run of at least four such keys is reported as
 * the end of a scanner burst.
 */
#include "ScannerBurst.h"

#include "data/Clock.h"
#include "widgets/FocusEvents.h"

#include <QKeyEvent>

namespace vxr {

bool ScannerBurst::endsBurst(const QKeyEvent *event)
{
    const qint64 at = m_clock.steadyMsecs();
    // The first key ever seen has no previous key, so it is never fast.
    const bool fast = m_anyKey && at - m_lastAt <= MaxGapMsecs;
    m_lastAt = at;
    m_anyKey = true;
    m_runBegan = false;
    if (isEnterKey(event)) {
        // Keys P, 2, 0, 0 at 0, 10, 20 and 30 ms and Enter at 40 give a run of 4, all fast: a
        // burst. Keys 200 ms apart each restart the run at 1, so their Enter is never one.
        const bool burst = fast && m_run >= MinKeys;
        m_run = 0;
        return burst;
    }
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        // A scanner holds Shift for a capital letter: part of the burst.
        return false;
    default:
        break;
    }
    // Backspace and keys that type nothing end the run, so a scan edited by hand is not taken for
    // a burst.
    if (!isTypedKey(event) || event->key() == Qt::Key_Backspace) {
        m_run = 0;
        return false;
    }
    if (fast && m_run > 0) {
        ++m_run;
    } else {
        m_run = 1;
        m_runBegan = true;
    }
    return false;
}

} // namespace vxr
