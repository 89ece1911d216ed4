#pragma once

#include <QDateTime>

namespace vxr {

// The one source of "now": sale dates, bill numbers, receipts and "today".
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Milliseconds on a count that only goes forward (the wall clock may be set
    // back), read once as each key arrives: how fast keys come tells a
    // scanner's burst from a person typing.
    virtual qint64 steadyMsecs() const;
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override;
};

// A clock that stands still until it is set; for tests and reproducible runs.
// Its steady count moves one key at a time: each reading is one keystroke
// later than the last, at a person's pace unless told another.
class FixedClock final : public Clock
{
public:
    static constexpr qint64 PersonsPaceMsecs = 200;

    explicit FixedClock(QDateTime at) : m_at(std::move(at)) { }
    QDateTime now() const override { return m_at; }
    void set(const QDateTime &at) { m_at = at; }
    qint64 steadyMsecs() const override { return m_steady += m_pace; }
    // The time between two keys from now on (a scanner sends one every few ms).
    void setKeyPace(qint64 msecs) { m_pace = msecs; }

private:
    QDateTime m_at;
    mutable qint64 m_steady = 0;
    qint64 m_pace = PersonsPaceMsecs;
};

} // namespace vxr
