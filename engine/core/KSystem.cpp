/*
 * Holds the platform-independent half of the system class: data paths, web links, byte order, OS
 * naming and clock arithmetic. Constructing an instance runs init and destroying it runs shutdown,
 * which ties both to the object's lifetime. Data paths and OS descriptions are assembled piece by
 * piece with appendCut, passing a running length from call to call. resolveDataPath reads the
 * folder that init stores in dataPath, so init has to come first.
 */
#include "KSystem.h"

#include <cstdio>
#include <cstring>

#include "KResource.h"

namespace {

// Appends text at out[length], cut so that out[size] stays terminated; answers the new length.
size_t appendCut(char *out, size_t size, size_t length, const char *text) {
  // One byte is held back for the terminator: a 260-byte buffer takes at most 259 characters, and
  // the rest of text is dropped. The incoming length must be below size, because out[length] is
  // written even when nothing is copied.
  while (length + 1 < size && *text)
    out[length++] = *text++;
  out[length] = 0;
  return length;
}

} // namespace

char KSystem::dataPath[260];
char KSystem::osName[256];
char KSystem::resolvedPath[260];
KWindow *KSystem::currentWindow = nullptr;

KSystem::KSystem() { init(); }

KSystem::~KSystem() { shutdown(); }

void KSystem::shutdown() { KResource::deleteAllArchives(); }

const char *KSystem::getDataPath() { return dataPath; }

void KSystem::slashesToBackslashes(char *path) {
  for (char *p = path; *p; p++)
    if (*p == '/')
      *p = pathSeparator;
}

const char *KSystem::resolveDataPath(const char *name) {
  if (!name)
    name = "";
  // Only one leading separator or colon is dropped, so "/a.png" and "a.png" resolve to the same
  // file.
  if (name[0] == '/' || name[0] == ':' || name[0] == '\\')
    name++;
  size_t length = 0;
  // A colon in second place marks a drive path such as "C:/x.png"; it is copied without the data
  // folder in front.
  if (!(name[0] && name[1] == ':')) {
    length = appendCut(resolvedPath, sizeof(resolvedPath), 0, dataPath);
    length = appendCut(resolvedPath, sizeof(resolvedPath), length, "/");
  }
  appendCut(resolvedPath, sizeof(resolvedPath), length, name);
  slashesToBackslashes(resolvedPath);
  return resolvedPath;
}

void KSystem::openUrl(const char *url, bool maximized) {
  if (!url || !shellOpen)
    return;
  // Compares the start of url with a lower-case scheme, ignoring ASCII case. A url shorter than
  // the scheme mismatches at its terminator, so nothing past its end is read.
  auto hasScheme = [url](const char *scheme) {
    for (size_t i = 0; scheme[i]; i++) {
      char c = url[i];
      if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
      if (c != scheme[i])
        return false;
    }
    return true;
  };
  if (hasScheme("http://") || hasScheme("https://"))
    shellOpen(url, maximized);
}

uint16_t KSystem::littleEndian16(uint16_t value) {
  uint8_t b[2];
  memcpy(b, &value, 2);
  // Assembling the bytes lowest first leaves the value unchanged on a little-endian host and swaps
  // it on a big-endian one.
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t KSystem::littleEndian32(uint32_t value) {
  uint8_t b[4];
  memcpy(b, &value, 4);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

void KSystem::setCurrentWindow(KWindow *window) { currentWindow = window; }

const char *KSystem::chooseOsName(int major, int minor, int productType) {
  bool workstation = productType == 1;
  switch (major) {
  case 4:
    if (minor == 0)
      return "Windows 95";
    if (minor == 90)
      return "Windows ME";
    return "Windows 98";
  case 5:
    if (minor == 0)
      return "Windows 2000";
    if (minor == 2)
      return "Windows Server 2003";
    return "Windows XP";
  case 6:
    if (minor == 0)
      return workstation ? "Windows Vista" : "Windows Server 2008";
    if (minor == 1)
      return workstation ? "Windows 7" : "Windows Server 2008 RC2";
    return "Windows Vista";
  default:
    return "Windows";
  }
}

void KSystem::describeOs(char *out, int major, int minor, int build, int productType,
                         const char *servicePack) {
  char name[260];
  size_t length = appendCut(name, sizeof(name), 0, chooseOsName(major, minor, productType));
  if (servicePack && servicePack[0]) {
    length = appendCut(name, sizeof(name), length, " ");
    appendCut(name, sizeof(name), length, servicePack);
  }
  char head[64];
  snprintf(head, sizeof(head), "Windows %d.%d build %d (", major, minor, build);
  length = appendCut(out, 256, 0, head);
  length = appendCut(out, 256, length, name);
  appendCut(out, 256, length, ")");
}

uint32_t KSystem::countToMilliseconds(int64_t count, int64_t start, int64_t frequency) {
  if (frequency <= 0)
    return 0;
  // Multiplying before dividing keeps the fraction of a second: 1500 ticks at 1000000 per second
  // give 1 ms, where dividing first would give 0.
  return static_cast<uint32_t>(static_cast<uint64_t>((count - start) * 1000 / frequency));
}
