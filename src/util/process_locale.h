#pragma once
// The locale set-up both programs make at start, so that each reads the dates the other
// writes: dates and times follow the user's LC_TIME, numbers and messages keep the C forms
// (the program writes its decimal comma itself), and the character set is the user's.

namespace vw {

void SetUpProcessLocale();

}  // namespace vw
