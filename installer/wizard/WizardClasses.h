#pragma once

namespace installer {

// Starts the toolkit and declares the installer's two windows with their
// handlers, so that their layouts can be read.
void RegisterInstallerForms();

}  // namespace installer
