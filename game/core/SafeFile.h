// Writing a small file so that a crash or a full disk mid-write never leaves
// a half file behind: the bytes go to "<path>.tmp" first, which then replaces
// the file in one step. On failure the old file is left as it was.
#pragma once

#include <cstddef>

bool writeFileReplacing(const char* path, const void* data, size_t size);
