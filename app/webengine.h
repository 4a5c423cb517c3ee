#pragma once

// What the embedded web pages (payment page, e-invoice portal) need before the QApplication exists: a
// shared GL context, and, when run as root (CI), the engine's sandbox off, since it refuses to start
// otherwise. Called first thing in main() by the program and by the tests that load a page.
void prepareWebEngine();
