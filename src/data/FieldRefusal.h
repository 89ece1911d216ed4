#pragma once

#include "data/Refusal.h"

namespace vxr {

// A check of an entry window that failed: its message, and the field the
// operator is sent back to.
template<class Field>
class FieldRefusal : public Refusal
{
public:
    FieldRefusal(const QString &message, Field field) : Refusal(message), m_field(field) { }
    Field field() const { return m_field; }

private:
    Field m_field;
};

} // namespace vxr
