// A setter given a value it cannot take is a programmer's mistake: debug builds stop at the
// assert; release builds keep the old value and say so, once per setter and object, so a bad
// value set every frame cannot flood the log.
#pragma once

#include <string_view>

namespace kg {

/// True when `ok`. Otherwise: asserts, warns "<who>: <what> <value> refused" the first time
/// this `who` and `what` are refused, and returns false; the caller then keeps its old value.
bool acceptOrRefuse(bool ok, std::string_view who, std::string_view what, float value);

}  // namespace kg
