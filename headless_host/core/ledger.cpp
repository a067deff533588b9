#include "headless_host/core/ledger.h"

#include <cstdio>
#include <map>
#include <utility>

namespace knotwell::host {

namespace {

constexpr std::string_view kDuring = " during ";

}  // namespace

std::string Ledger::IdOf(const void* id) {
    char text[2 + 2 * sizeof(void*) + 1];
    std::snprintf(text, sizeof text, "%p", id);
    return text;
}

void Ledger::Open(std::string_view kind, std::string_view id, std::string_view origin_call) {
    auto& items = open_.try_emplace(std::string(kind)).first->second;
    Item& item = items.try_emplace(std::string(id)).first->second;
    if (item.count++ == 0) {
        item.origin = origin_call;
        if (!commands_.empty()) item.origin += std::string(kDuring) + commands_.back();
    }
}

std::optional<std::string> Ledger::CommandOfLine(std::string_view line) {
    const std::size_t from = line.starts_with("leaked ") ? line.find(kDuring) : std::string_view::npos;
    if (from == std::string_view::npos) return std::nullopt;
    const std::string_view rest = line.substr(from + kDuring.size());
    return std::string(rest.substr(0, rest.find(' ')));
}

void Ledger::Open(std::string_view kind, const void* id, std::string_view origin_call) {
    Open(kind, IdOf(id), origin_call);
}

bool Ledger::Close(std::string_view kind, std::string_view id, std::string_view closing_call) {
    const auto items = open_.find(kind);
    if (items != open_.end()) {
        const auto item = items->second.find(id);
        if (item != items->second.end()) {
            if (--item->second.count == 0) items->second.erase(item);
            return true;
        }
    }
    RecordFault(std::string(closing_call.empty() ? "release" : closing_call) + ": " + std::string(kind) + " " +
                std::string(id) + " is not open (released twice, or never handed out)");
    return false;
}

bool Ledger::Close(std::string_view kind, const void* id, std::string_view closing_call) {
    return Close(kind, IdOf(id), closing_call);
}

bool Ledger::IsOpen(std::string_view kind, std::string_view id) const {
    const auto items = open_.find(kind);
    return items != open_.end() && items->second.find(id) != items->second.end();
}

bool Ledger::IsOpen(std::string_view kind, const void* id) const { return IsOpen(kind, IdOf(id)); }

std::size_t Ledger::OpenCount(std::string_view kind) const {
    const auto items = open_.find(kind);
    return items == open_.end() ? 0 : items->second.size();
}

void Ledger::SetDetail(std::string_view kind, const void* id, std::string detail) {
    const auto items = open_.find(kind);
    if (items == open_.end()) return;
    const auto item = items->second.find(IdOf(id));
    if (item != items->second.end()) item->second.detail = std::move(detail);
}

void Ledger::RecordFault(std::string line) {
    if (watch_faults_) watch_faults_(line);
    faults_.push_back(std::move(line));
}

std::string Ledger::LeakReport() const {
    std::string report;
    // A fault made on every frame is one line with its count, in the order
    // the faults first came.
    std::vector<std::pair<std::string_view, std::size_t>> distinct;
    std::map<std::string_view, std::size_t> place;
    for (const std::string& fault : faults_) {
        const auto [at, first] = place.try_emplace(fault, distinct.size());
        if (first) distinct.emplace_back(fault, 0);
        ++distinct[at->second].second;
    }
    for (const auto& [fault, count] : distinct) {
        report += "fault: " + std::string(fault);
        if (count > 1) report += " (x" + std::to_string(count) + ")";
        report += "\n";
    }
    for (const auto& [kind, items] : open_) {
        for (const auto& [id, item] : items) {
            report += "leaked " + kind + " " + id + " from " + item.origin;
            if (item.count > 1) report += " (x" + std::to_string(item.count) + ")";
            if (!item.detail.empty()) report += " [" + item.detail + "]";
            report += "\n";
        }
    }
    return report;
}

}  // namespace knotwell::host
