#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

namespace installer {

// The licence page's print button. The licence comes as the RTF resource's
// bytes (a document the RTF reader refuses is laid out as plain text) and is
// laid out on A4 pages into a PDF through the toolkit's printer canvas.

// Writes the licence as a PDF to `path`, atomically: into a hidden temporary
// file beside it that replaces `path` only when complete, so a failure leaves
// whatever was there. Returns an empty string on success, else the reason.
std::string SaveLicencePdf(std::span<const uint8_t> rtf, const std::filesystem::path& path);

enum class LicencePrintResult {
  Printed,         // lp took the document
  NoPrintCommand,  // no lp in $PATH: the caller offers to save the PDF instead
  Failed,          // the PDF could not be made, or lp failed
};

// Prints the licence with lp when it is installed: the PDF goes to a private
// file in workFolder, `lp -t TITLE -- FILE` runs without a shell (posix_spawn)
// while pumpEvents keeps the window alive, and the file is removed afterwards.
LicencePrintResult PrintLicence(std::span<const uint8_t> rtf, const std::string& title,
                                const std::filesystem::path& workFolder, const std::function<void()>& pumpEvents);

}  // namespace installer
