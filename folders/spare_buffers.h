#pragma once
// The two largest buffers of a kind given back, kept for the next that asks. Going into a folder
// of 100,000 names and out again reuses the memory of the last listing instead of new pages, each
// of which costs a fault (a third of the time of entering such a folder, on a virtual machine);
// a folder of ten names keeps what it did not need for the next big one. They are kept while the
// user moves between folders, and go back to the system once no buffer has been given back for
// kSpareBuffersKeptMs: a user reading a page has no use for the room of the next listing.

#include <QString>
#include <array>
#include <utility>

inline constexpr int kSpareBuffersKeptMs = 3000;

// Every kept buffer of every kind given back now, with what the allocator holds free.
void ReleaseSpareBuffers();

namespace spare_buffers {
// A buffer of the kind that release empties was kept: keep it kSpareBuffersKeptMs from now.
void Kept(void (*release)());
}  // namespace spare_buffers

template <typename Buffer>
class SpareBuffers {
public:
    // An empty buffer, with room kept from an earlier one where there is any.
    static Buffer Take()
    {
        std::array<Buffer, 2>& kept = Kept();
        const size_t larger = Capacity(kept[0]) >= Capacity(kept[1]) ? 0 : 1;
        Buffer taken = std::move(kept[larger]);
        kept[larger] = Buffer();
        Empty(taken);
        return taken;
    }
    // Keeps buffer in place of the smaller of the two kept, if it is larger.
    static void Give(Buffer&& buffer)
    {
        std::array<Buffer, 2>& kept = Kept();
        const size_t smaller = Capacity(kept[0]) <= Capacity(kept[1]) ? 0 : 1;
        if (Capacity(buffer) > Capacity(kept[smaller])) {
            kept[smaller] = std::move(buffer);
            spare_buffers::Kept(&Release);
        }
    }

    // The room kept, in elements.
    static qsizetype KeptCapacity() { return Capacity(Kept()[0]) + Capacity(Kept()[1]); }

private:
    static void Release() { Kept() = {}; }
    static std::array<Buffer, 2>& Kept()
    {
        thread_local std::array<Buffer, 2> kept;
        return kept;
    }
    // A text still shared with another holder is not ours to reuse.
    static qsizetype Capacity(const QString& text) { return text.isDetached() ? text.capacity() : 0; }
    template <typename Vector>
    static qsizetype Capacity(const Vector& vector) { return qsizetype(vector.capacity()); }
    static void Empty(QString& text) { text.resize(0); }  // keeps its room
    template <typename Vector>
    static void Empty(Vector& vector) { vector.clear(); }
};
