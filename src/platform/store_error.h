#pragma once

#include <stdexcept>

// A failure of the protected store; what() is its text form (UTF-8). Free of Qt, like the rest of
// the store's logic, so that the Windows store builds with a bare cross-compiler.
class StoreError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};
