// Allocations counted on the thread that asks, for the test programs that
// show a path allocates nothing: counting_new.cpp replaces the program's
// global operator new, so it goes into such a program and no other.
#pragma once

namespace kadenzo::test {

// While true on a thread, every operator new on that thread is counted.
extern thread_local bool counting_allocations;
extern thread_local int allocations;

}  // namespace kadenzo::test
