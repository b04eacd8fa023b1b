// A short in-game notice: one line of text over the running scene that
// fades after a few seconds. Used for the host's message boxes in the
// window, where a modal box would stop the engine thread.
#pragma once

#include <string>

// Shows `text` (prefixed by `title` when they differ); replaces a notice
// that is still showing. Does nothing without a running scene.
void showInGameNotice(const std::string& title, const std::string& text);

constexpr const char* kNoticeNodeName = "InGameNotice";
