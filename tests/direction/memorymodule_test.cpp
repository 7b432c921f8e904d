// The open operation the show installs: the embedded module as an in-memory file.
#include "direction/memorymodule.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data/embedded.h"
#include "player/memoryfile.h"

namespace {

// Both an empty string and a null source open the same in-memory file over songModule at position
// 0; its first 17 bytes are the module signature, and closing it returns true.
TEST(MemoryFile, MemoryOpenPresentsTheEmbeddedModuleWhateverTheSource) {
  for (const void* source : {static_cast<const void*>(""), static_cast<const void*>(nullptr)}) {
    auto* file = static_cast<MemoryFile*>(memoryOpen(source));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->size, songModuleSize);
    EXPECT_EQ(file->data, songModule);
    EXPECT_EQ(file->position, 0);
    char signature[17];
    EXPECT_EQ(memoryRead(signature, 17, file), 17);
    EXPECT_EQ(0, std::memcmp(signature, "Extended Module: ", 17));
    EXPECT_TRUE(memoryClose(file));
  }
}

} // namespace
