#pragma once

// The error number an operation raised, 0 when it raised none.

#include "text/basic_error.h"

template <class Operation>
int ErrorOf(const Operation& operation) {
  try {
    operation();
  } catch (const BasicError& error) {
    return error.number;
  }
  return 0;
}
