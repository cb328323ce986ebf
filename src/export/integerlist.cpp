/*
 * A list of ints whose Get and Set check the index first and throw KestrumError naming it, while
 * AddValue appends and returns the new position.
 */
#include "export/integerlist.h"

#include "platform/error.h"

namespace kestrum {

void IntegerList::check(int index) const
{
    if (index < 0 || index >= Count())
        throw KestrumError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

int IntegerList::GetValue(int index) const
{
    check(index);
    return values_[index];
}

void IntegerList::SetValue(int index, int value)
{
    check(index);
    values_[index] = value;
}

int IntegerList::AddValue(int value)
{
    values_.append(value);
    return Count() - 1;
}

} // namespace kestrum
