#pragma once

#include <stdexcept>

// A failure of the protected store; what() is its text form (UTF-8, Portuguese, as it ends up in
// the user's messages). Free of Qt, like the rest of the store's logic, so that the Windows store
// builds with a bare cross-compiler.
class StoreError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The stored blob exists but cannot be used: it cannot be unprotected, or it is not UTF-8 text
// holding a JSON object. KeyValueStore removes such a blob before passing the failure on.
class StoreDamagedError : public StoreError {
    using StoreError::StoreError;
};
