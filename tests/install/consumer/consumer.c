/* Loads the installed module from the directory the package config names
 * and prints the version slot of its plugin interface; exits 0 when that is
 * the package's version. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include <vexio/vexio_plugin.h>

int main(int argc, char** argv) {
    const char* dir = argc > 1 ? argv[1] : VEXIO_PLUGIN_DIR;
    char path[4096];
    snprintf(path, sizeof path, "%s/vexio_plugin.so", dir);
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module == NULL) {
        fprintf(stderr, "vexio_consumer: %s\n", dlerror());
        return 1;
    }
    void* symbol = dlsym(module, "ZPLUGIN_GetPluginInterface");
    if (symbol == NULL) {
        fprintf(stderr, "vexio_consumer: no ZPLUGIN_GetPluginInterface in %s\n", path);
        return 1;
    }
    VexioPluginInterface* (*get)(void) = NULL;
    memcpy(&get, &symbol, sizeof symbol);
    const VexioPluginInterface* iface = get();
    const char* version = iface != NULL && iface->GetVersion != NULL ? iface->GetVersion() : "";
    printf("%s %s\n", path, version);
    return strcmp(version, VEXIO_EXPECTED_VERSION) == 0 ? 0 : 1;
}
