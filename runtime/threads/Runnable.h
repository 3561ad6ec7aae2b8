/*
 * An abstract task with one entry point, run, that can be deleted through a base pointer.
 */
#pragma once

namespace QVS {

class Runnable {
public:
    virtual ~Runnable() = default;
    virtual void run() = 0;
};

}  // namespace QVS
