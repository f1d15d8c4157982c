#pragma once

namespace scene {

// One axis of an effect picture narrowed for an object whose picture is alike
// between its edge bands: the first Head and the last Tail pixels of the full
// picture are kept as they are, and one pixel stands for all those between.
struct TNarrowAxis {
  int Full { 0 }, Head { 0 }, Tail { 0 };

  int Kept() const { return Head + 1 + Tail; }
  // Where the tail lies in the full picture less where it lies in the narrow one.
  int TailShift() const { return Full - Kept(); }
  // The pixel of the narrow picture a pixel of the full one equals.
  int Source(int i) const { return i < Head ? i : i < Full - Tail ? Head : i - TailShift(); }
};

// Both axes of a narrowed picture.
struct TNarrowing {
  TNarrowAxis X, Y;
};

}  // namespace scene
