// What the fuzz targets share: the headless application some readers need (fonts, painting), and
// the input as Qt's byte array and text.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace Fuzz {

// Makes the headless QApplication once, in the programs' locale; later calls do nothing.
void ensureApplication();

// The input bytes, not copied; valid for the call of the entry point.
QByteArray bytes(const uint8_t* data, size_t size);

// A scratch folder of this process, made once and emptied by nobody: targets write their file there.
QString scratchFolder();

} // namespace Fuzz
