// Pieces the uninstaller's tests share: the image an uninstaller's log follows, and manifest
// content given as base64.
#pragma once
#include <string>

// A PE image with one section whose raw data ends the image, holding dialog 109: what an
// uninstaller program's file holds before its log. The section's bytes look like terminators, so a reader that starts the
// log anywhere but after the section is caught.
std::string UninstallerImage();

// The bytes in base64, as the manifest takes binary content ({"base64": ...}).
std::string Base64(const std::string& bytes);
