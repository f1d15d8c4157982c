#pragma once

namespace installer {

// Starts the toolkit and declares the framework's forms and the installer's
// two windows with their handlers, so that their layouts can be read.
void RegisterInstallerForms();

}  // namespace installer
