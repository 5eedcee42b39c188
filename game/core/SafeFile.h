// Writing a small file so that a crash or a full disk mid-write never leaves
// a half file behind: the bytes go to "<path>.tmp" first, which then replaces
// the file in one step. On failure the old file is left as it was and the
// temporary file is removed.
#pragma once

#include <cstddef>

bool writeFileReplacing(const char* path, const void* data, size_t size);

// The steps of a write, in order. A platform may take a step more than once
// (the flush of the runtime's buffer and of the system's, say).
enum class SafeFileStep { Open, Write, Flush, Close, Replace };

// Test seam: called before each step of every write. Answering true makes
// the step fail as the system would; for Write, *keep (the whole size on
// entry) may be lowered to the bytes that still reach the file first, a
// short write. Null (the default): nothing fails.
using SafeFileFault = bool (*)(SafeFileStep step, size_t* keep, void* user);
void setSafeFileFault(SafeFileFault fault, void* user);
// Whether the seam fails this step (false without one).
bool safeFileStepFails(SafeFileStep step, size_t* keep = nullptr);
