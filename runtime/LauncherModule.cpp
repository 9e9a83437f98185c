// The launcher as the disc runtime holds it: a library that the start
// program at the disc's root loads once it has found the runtime folder and
// loaded the libraries every start needs.
#include <dlfcn.h>

#include <QtPlugin>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "launcher/Program.h"

namespace {

// The runtime's plugin list: "WHEN PATH" lines, PATH relative to the
// runtime folder; WHEN is "always" or the platform the entry is for. A path
// in lib/ is a library a later plugin needs.
std::vector<std::pair<std::string, std::string>> ReadPluginList(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> entries;
    std::ifstream list(folder + "/plugins.list");
    std::string when, path;
    while (list >> when >> path) entries.emplace_back(when, path);
    return entries;
}

// Loads a plugin by its path and registers it with Qt as if it were built
// in: Qt then never looks for plugins in any folder, and a folder name that
// is not valid text does no harm.
bool LoadPlugin(const std::string& file, bool isPlugin, std::string& error) {
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        error = why ? why : file;
        return false;
    }
    if (!isPlugin) return true;
    const auto instance = reinterpret_cast<QtPluginInstanceFunction>(dlsym(library, "qt_plugin_instance"));
    const auto metaData = reinterpret_cast<QtPluginMetaDataFunction>(dlsym(library, "qt_plugin_query_metadata_v2"));
    if (!instance || !metaData) {
        error = file + " is not a Qt plugin of this Qt";
        return false;
    }
    qRegisterStaticPluginFunction(QStaticPlugin(instance, metaData));
    return true;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int rvt_launcher_main(int argc, char** argv, const char* runtimeDir) {
    rvt::launcher::DiscRuntime disc;
    disc.folder = runtimeDir;
    const auto plugins = ReadPluginList(disc.folder);
    disc.hasPlatform = [plugins](const std::string& name) {
        for (const auto& [when, path] : plugins)
            if (when == name) return true;
        return false;
    };
    disc.loadPlugins = [plugins, folder = disc.folder](const std::string& platform, std::string& error) {
        for (const auto& [when, path] : plugins)
            if ((when == "always" || when == platform) &&
                !LoadPlugin(folder + "/" + path, path.rfind("plugins/", 0) == 0, error))
                return false;
        return true;
    };
    return rvt::launcher::RunLauncher(argc, argv, &disc);
}
