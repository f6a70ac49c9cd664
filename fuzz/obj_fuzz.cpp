// The OBJ mesh reader: any text is a mesh or an exception naming the line.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/render/MeshData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kgfuzz::quiet();
  try {
    const kg::MeshData mesh = kg::parseObj(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz input");
    (void)mesh;
  } catch (const std::exception&) {
  }
  return 0;
}
