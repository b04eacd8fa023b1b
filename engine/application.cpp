// Bookkeeping of the one application object.
#include "engine/application.h"

#include "engine/log.h"
#include "engine/texture.h"

namespace eng {

namespace {
Application* gInstance = nullptr;
}

Application::Application() {
    if (gInstance) log("Application: a second application object replaces the first");
    gInstance = this;
}

Application::~Application() {
    // An object that was already replaced must leave the pointer alone when it goes, or destroying
    // the old one would make instance() return null while its successor still lives.
    if (gInstance == this) gInstance = nullptr;
}

Application* Application::instance() { return gInstance; }

void Application::loadFirstPictures() const {
    for (const std::string& name : firstPictures()) TextureCache::get().load(name);
}

}  // namespace eng
