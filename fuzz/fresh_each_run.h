#pragma once
// A table of tens of kilobytes made afresh for every run, in one block kept for the whole process:
// the object is destroyed and built again in place, exactly as a new one would be. A new heap
// block of that size each run lands on cold memory behind ASan's quarantine and is zeroed there.
// One object per type: a run takes each type once.
#include <memory>

namespace fuzz {

template <typename T>
T& freshEachRun()
{
    static T* const object = new T();
    std::destroy_at(object);
    std::construct_at(object);
    return *object;
}

}  // namespace fuzz
