// Arbitrary bytes as "Tivora.ini": decoded, read into the settings model, written back and read
// again. Once written, the file is a fixed point: writing and reading it again changes nothing.
// (The first write may drop what the model does not keep, such as a host of a serial line.)
#include "FuzzSupport.h"

#include "foundation/IniFile.h"
#include "foundation/ProgramSettings.h"
#include "foundation/TextFiles.h"

namespace {

ProgramSettings WrittenAndRead(IniFile& file, const ProgramSettings& settings)
{
    settings.write(file, settings.Devices);
    IniFile again;
    again.setText(file.text());
    if (again.text() != file.text())
        std::abort();
    ProgramSettings reread;
    reread.read(again);
    return reread;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::env();
    IniFile file;
    file.setText(DecodeText(fuzz::bytes(data, size)));
    ProgramSettings settings;
    settings.read(file);
    if (settings.Connections.size() > ProgramSettings::MaxConnections
        || settings.Devices.size() > ProgramSettings::MaxDevices)
        std::abort();

    const ProgramSettings once = WrittenAndRead(file, settings);
    const ProgramSettings twice = WrittenAndRead(file, once);
    if (twice.Connections != once.Connections || twice.Devices.size() != once.Devices.size())
        std::abort();
    return 0;
}
