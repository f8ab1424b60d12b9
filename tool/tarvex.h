// tarvex: extracts the QX-317 magnetometer's ZIP archives with the external
// unzip and turns every CSV file of the working folder into a ddf dataset of
// four "f4" channels X, Y, Z, T on a one-second grid.
#ifndef TARVEX_TOOL_TARVEX_H
#define TARVEX_TOOL_TARVEX_H

#include <string>
#include <string_view>
#include <vector>

// Number of channels of every dataset.
constexpr int ls = 4;
// Calibration factors of X, Y, Z and T, single precision; the widened values
// multiply the samples.
constexpr float Scale[ls] = {50.19f, 51.36f, 56.53f, 1.0f};

// The folder string of a path: the text itself when it ends with '/',
// otherwise the text with one '/' appended ("" gives "/").
std::string slash(const std::string& text);

// Names in a folder's listing order (not sorted) that are 19 or more bytes
// long and end in exactly "zip" or "ZIP"; empty when the folder cannot be listed.
std::vector<std::string> read_zip_dir(const std::string& folder);
// The same for names of 18 or more bytes ending in exactly "csv" or "CSV".
std::vector<std::string> read_csv_dir(const std::string& folder);

// The whole program: arguments as main gets them; returns the exit status.
int tarvex_main(int argc, char** argv);

#endif  // TARVEX_TOOL_TARVEX_H
