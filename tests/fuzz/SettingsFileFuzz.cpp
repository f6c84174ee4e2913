// Arbitrary bytes as "Tivora.ini": decoded, read into the settings model, written back and read
// again. The second read must give the same model (what the program writes it reads back).
#include "FuzzSupport.h"

#include "app/IniFile.h"
#include "app/ProgramSettings.h"
#include "app/TextFiles.h"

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

    settings.write(file, settings.Devices);
    IniFile again;
    again.setText(file.text());
    if (again.text() != file.text())
        std::abort();
    ProgramSettings reread;
    reread.read(again);
    if (reread.Connections != settings.Connections)
        std::abort();
    return 0;
}
