#pragma once

namespace scene {

// Registers every class of the toolkit with the class registry, unit by unit
// in start-up order. Safe to call more than once.
void StartToolkit();

}  // namespace scene
