#pragma once

#include <QList>

namespace kestrum {

// Integers by position, for column widths and alignments. Get and Set outside 0..Count-1 throw KestrumError.
class IntegerList {
public:
    int GetValue(int index) const;
    void SetValue(int index, int value);
    int AddValue(int value); // the index of the new entry
    int Count() const { return static_cast<int>(values_.size()); }
    void Clear() { values_.clear(); }

private:
    void check(int index) const;

    QList<int> values_;
};

} // namespace kestrum
