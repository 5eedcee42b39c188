// The text table's road to its files: the resource layer, so a language file
// is read from the registered archives ("files.pak") first, then the folder.
#include "TextTable.h"

#include "KResource.h"
#include "KSystem.h"

bool TextTable::readThroughResources(const std::string& name, std::vector<unsigned char>& bytes)
{
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (!KResource::loadResource(KSystem::resolveDataPath(name.c_str()), &data, &size))
        return false;
    bytes.assign(data, data + size);
    delete[] data;
    return true;
}

void TextTable::load(int language)
{
    load(language, &TextTable::readThroughResources);
}
