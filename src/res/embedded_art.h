// The picture files of src/res/art, embedded at build time.
#pragma once

#include <cstddef>

struct EmbeddedFile {
  const unsigned char* data;
  size_t size;
};

EmbeddedFile BackgroundPng();      // IDB_BACKGROUND
EmbeddedFile CloseStripPng();      // IDB_CLOSE
EmbeddedFile MinimiseStripPng();   // IDB_MINIMISE
EmbeddedFile ConfirmStripPng();    // IDB_CONFIRM_OK
EmbeddedFile CancelStripPng();     // IDB_CONFIRM_CANCEL
EmbeddedFile ConfirmBackdropBmp(); // IDB_CONFIRM_BACK
EmbeddedFile IconPng();            // IDR_MAINFRAME

// The same pictures painted at twice the pixels each way.
EmbeddedFile BackgroundPng2x();
EmbeddedFile CloseStripPng2x();
EmbeddedFile MinimiseStripPng2x();
EmbeddedFile ConfirmStripPng2x();
EmbeddedFile CancelStripPng2x();
EmbeddedFile ConfirmBackdropBmp2x();
EmbeddedFile IconPng2x();
