#pragma once

#include <cstddef>
#include <cstring>

namespace standin {

// The fields of the binary interface, by offset.

template <typename Value>
Value FieldAt(const void* record, std::size_t offset) {
  Value value;
  std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
  return value;
}

template <typename Value>
void SetFieldAt(void* record, std::size_t offset, Value value) {
  std::memcpy(static_cast<char*>(record) + offset, &value, sizeof value);
}

}  // namespace standin
