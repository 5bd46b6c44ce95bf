// The plugin module. Its exported entry points live in the core library,
// which is linked into the module whole; the export list (version script on
// ELF, vexio_plugin.def on Windows) keeps everything else private.
namespace {
[[maybe_unused]] constexpr char kModuleName[] = "vexio_plugin";
}  // namespace
