// The registry of readable record descriptions (records.h).
#include "records.h"

#include <utility>

namespace probe {
namespace {

// Created on the first call, so registrars in other files can add to it during static
// initialization in whatever order those files run.
std::vector<RecordDescription>& Registry() {
    static std::vector<RecordDescription>* registry = new std::vector<RecordDescription>();
    return *registry;
}

}  // namespace

const std::vector<RecordDescription>& RecordDescriptions() { return Registry(); }

// The pointer refers into the registry's vector, so a later registration may invalidate it; with
// duplicates, the first registered wins.
const RecordDescription* FindRecordDescription(bool write, int command) {
    for (const RecordDescription& d : Registry()) {
        if (d.write == write && d.command == command) return &d;
    }
    return nullptr;
}

RecordRegistrar::RecordRegistrar(RecordDescription description) { Registry().push_back(std::move(description)); }

}  // namespace probe
