#pragma once
// CArray<TYPE, ARG_TYPE>: a growable array of values. Indexes are checked: reading outside the
// array through GetAt gives a default value and writing outside is ignored, never memory
// outside the array. Lives entirely in this header, so it allocates in the caller's module.
#include <vector>

#include "CObject.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(v_.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return v_.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    // nGrowBy is accepted for compatibility; growth is the vector's.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1) {
        (void)nGrowBy;
        v_.resize(nNewSize < 0 ? 0 : static_cast<size_t>(nNewSize));
    }
    void RemoveAll() { v_.clear(); }
    void FreeExtra() { v_.shrink_to_fit(); }

    TYPE GetAt(INT_PTR i) const { return Valid(i) ? v_[static_cast<size_t>(i)] : TYPE(); }
    void SetAt(INT_PTR i, ARG_TYPE e) { if (Valid(i)) v_[static_cast<size_t>(i)] = e; }
    // Reference access; the index must be valid (callers check GetSize first).
    TYPE& ElementAt(INT_PTR i) { return v_.at(static_cast<size_t>(i)); }
    const TYPE& ElementAt(INT_PTR i) const { return v_.at(static_cast<size_t>(i)); }
    TYPE& operator[](INT_PTR i) { return ElementAt(i); }
    const TYPE& operator[](INT_PTR i) const { return ElementAt(i); }
    TYPE* GetData() { return v_.empty() ? nullptr : v_.data(); }
    const TYPE* GetData() const { return v_.empty() ? nullptr : v_.data(); }

    void SetAtGrow(INT_PTR i, ARG_TYPE e) {
        if (i < 0) return;
        if (static_cast<size_t>(i) >= v_.size()) v_.resize(static_cast<size_t>(i) + 1);
        v_[static_cast<size_t>(i)] = e;
    }
    INT_PTR Add(ARG_TYPE e) {
        v_.push_back(e);
        return GetSize() - 1;
    }
    INT_PTR Append(const CArray& src) {
        INT_PTR old = GetSize();
        v_.insert(v_.end(), src.v_.begin(), src.v_.end());
        return old;
    }
    void Copy(const CArray& src) { if (this != &src) v_ = src.v_; }
    // An index past the end appends (with default elements in between).
    void InsertAt(INT_PTR i, ARG_TYPE e, INT_PTR nCount = 1) {
        if (i < 0 || nCount <= 0) return;
        if (static_cast<size_t>(i) > v_.size()) v_.resize(static_cast<size_t>(i));
        v_.insert(v_.begin() + i, static_cast<size_t>(nCount), e);
    }
    // Removes what of [i, i + nCount) lies inside the array.
    void RemoveAt(INT_PTR i, INT_PTR nCount = 1) {
        if (i < 0 || nCount <= 0 || static_cast<size_t>(i) >= v_.size()) return;
        size_t end = static_cast<size_t>(i) + static_cast<size_t>(nCount);
        if (end > v_.size()) end = v_.size();
        v_.erase(v_.begin() + i, v_.begin() + static_cast<std::ptrdiff_t>(end));
    }

private:
    bool Valid(INT_PTR i) const { return i >= 0 && static_cast<size_t>(i) < v_.size(); }
    std::vector<TYPE> v_;
};

typedef CArray<BYTE, BYTE> CByteArray;
