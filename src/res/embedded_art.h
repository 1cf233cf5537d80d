// The picture files of src/res/art, embedded at build time.
#pragma once

#include <cstddef>

struct EmbeddedFile {
  const unsigned char* data;
  size_t size;
};

EmbeddedFile BackgroundPng();      // 155
EmbeddedFile CloseStripPng();      // 160
EmbeddedFile MinimiseStripPng();   // 162
EmbeddedFile ConfirmStripPng();    // 175
EmbeddedFile CancelStripPng();     // 176
EmbeddedFile ConfirmBackdropBmp(); // 177
EmbeddedFile IconPng();            // 128

// The same pictures painted at twice the pixels each way.
EmbeddedFile BackgroundPng2x();
EmbeddedFile CloseStripPng2x();
EmbeddedFile MinimiseStripPng2x();
EmbeddedFile ConfirmStripPng2x();
EmbeddedFile CancelStripPng2x();
EmbeddedFile ConfirmBackdropBmp2x();
EmbeddedFile IconPng2x();
