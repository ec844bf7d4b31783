// Memory storage (see sim_ram_store.h).
#include "sim/kernel/sim_ram_store.h"

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_model.h"

// The pool counts grow by a whole block on each allocation and do not shrink when entries return
// to the free lists.
int32_t sim_ram_ad_mem_pool_count = 0;
int32_t sim_ram_fault_mem_pool_count = 0;
ram_fault_mem* ram_cur_fault_mem = nullptr;

namespace {

ram_addr_rec* free_recs = nullptr;
ram_fault_mem* free_fault_mems = nullptr;
constexpr int kBlock = 63;
// Each address takes two bits and X is 2, binary 10, so this pattern is 16 addresses at X.
constexpr uint32_t kAllX = 0xAAAAAAAAu;

// Bytes of one page of a memory of n address bits.
size_t page_bytes(int n) {
  // At two bits per address, 8 address bits need 256 * 2 / 8 = 64 bytes and 10 bits fill a page of
  // 256 bytes for 1024 addresses. Larger memories use several such pages, and small ones get at
  // least 8 bytes.
  if (n <= 5) return 8;
  if (n <= 10) return size_t{1} << (n - 2);
  return 256;
}

}  // namespace

ram_addr_rec* ram_addr_rec_get() {
  if (free_recs == nullptr) {
    auto* block = static_cast<ram_addr_rec*>(m_alloc(sizeof(ram_addr_rec) * kBlock));
    // The block is chained into the free list, and the last record ends it.
    for (int i = 0; i < kBlock - 1; ++i) block[i].next = &block[i + 1];
    block[kBlock - 1].next = nullptr;
    free_recs = block;
    sim_ram_ad_mem_pool_count += kBlock;
  }
  ram_addr_rec* r = free_recs;
  free_recs = r->next;
  r->next = nullptr;
  // A record fresh from the pool reads as address 0 with value X until its caller sets the word.
  r->word = 2u << 30;
  return r;
}

void ram_addr_rec_put(ram_addr_rec* rec) {
  // This overwrites `next`, so the caller must have unlinked the record and saved its successor.
  rec->next = free_recs;
  free_recs = rec;
}

ram_addr_rec* ram_addr_list_find(ram_addr_rec** head, uint32_t addr, int create, int* created) {
  if (created != nullptr) *created = 0;
  // `link` points at the pointer that leads to the current record, so inserting at the head needs
  // no special case. The list stays ascending, which ram_fault_read relies on to stop early.
  ram_addr_rec** link = head;
  while (*link != nullptr && ram_rec_addr(*link) < addr) link = &(*link)->next;
  if (*link != nullptr && ram_rec_addr(*link) == addr) return *link;
  if (!create) return nullptr;
  ram_addr_rec* r = ram_addr_rec_get();
  r->word = (2u << 30) | (addr & 0x3FFFFFFFu);
  r->next = *link;
  *link = r;
  if (created != nullptr) *created = 1;
  return r;
}

void ram_addr_list_free(ram_addr_rec** head) {
  while (*head != nullptr) {
    ram_addr_rec* r = *head;
    *head = r->next;
    ram_addr_rec_put(r);
  }
}

ram_mem* ram_descriptor(int el) {
  if (el < 1 || el > element_count || el_supp_array == nullptr) return nullptr;
  ram_mem* m = el_supp_array[el].storage;
  // An element without storage or with an unusable size gives null, so callers need no range test
  // of their own. The element type is not looked at.
  return m != nullptr && m->addr_bits > 0 && m->addr_bits <= 30 ? m : nullptr;
}

uint32_t* ram_slot(ram_mem* m, uint32_t addr, int* bitpos, int create) {
  if (m->kind == RAM_SPARSE) {
    // A sparse memory keeps one record per stored address, with the value in the top two bits of
    // its word, hence bit position 30.
    ram_addr_rec* r = ram_addr_list_find(&m->sparse, addr, create, nullptr);
    *bitpos = 30;
    return r != nullptr ? &r->word : nullptr;
  }
  // A page covers 1024 addresses at 16 per word. Address 2085 lies on page 2 at offset 37, which
  // is word 2 of the page and bit position 10.
  const uint32_t page = addr >> 10;
  // `p` refers to the table entry itself, so the allocation below is entered in the page table.
  uint32_t*& p = m->page_table[page];
  if (p == nullptr) {
    if (!create) return nullptr;
    const size_t bytes = page_bytes(m->addr_bits);
    p = static_cast<uint32_t*>(m_alloc(bytes));
    // A new page starts at X throughout, so creating it does not change what any of its addresses
    // reads.
    for (size_t w = 0; w < bytes / 4; ++w) p[w] = kAllX;
  }
  *bitpos = static_cast<int>(2 * (addr % 16));
  return &p[(addr % 1024) / 16];
}

int ram_read_good(ram_mem* m, uint32_t addr) {
  int pos = 0;
  const uint32_t* w = ram_slot(m, addr, &pos, 0);
  // A missing page or record means X, and the read does not create one.
  return w == nullptr ? 2 : static_cast<int>((*w >> pos) & 3u);
}

void ram_note_change(ram_mem* m, uint32_t addr, int old_value) {
  m->change_time = wheel_timestep;
  m->change_delta = delta_count;
  // The list is emptied at the start of every good evaluation: a record
  // already there holds the value from before this evaluation, which the
  // fault machines need when one evaluation changes an address twice.
  int created = 0;
  ram_addr_rec* r = ram_addr_list_find(&m->changes, addr, 1, &created);
  if (created) ram_rec_set_value(r, old_value);
  m->change_state = 1;
}

void ram_store_good(ram_mem* m, int value, uint32_t addr, int record_change) {
  int pos = 0;
  uint32_t* w = ram_slot(m, addr, &pos, 1);
  const int old = static_cast<int>((*w >> pos) & 3u);
  // Storing the same value records no change, although the slot may have been created just above.
  if (old == value) return;
  *w = (*w & ~(3u << pos)) | (static_cast<uint32_t>(value) << pos);
  if (record_change == 1 && fault_sim_flag && !trial_lsimg) ram_note_change(m, addr, old);
}

void ram_clear_changes(ram_mem* m) {
  ram_addr_list_free(&m->changes);
  // State 0 tells catch_up that there is no good change to follow.
  m->change_state = 0;
}

ram_addr_rec* ram_known_list(ram_mem* m) {
  ram_addr_rec* head = nullptr;
  ram_addr_rec** tail = &head;
  // Records are appended at the tail in scan order, so the list comes out ascending. It belongs to
  // the caller, who frees it or keeps it as a change or difference list.
  auto append = [&tail](uint32_t addr, int v) {
    ram_addr_rec* r = ram_addr_rec_get();
    r->word = (static_cast<uint32_t>(v) << 30) | addr;
    *tail = r;
    tail = &r->next;
  };
  if (m->kind == RAM_SPARSE) {
    ram_addr_rec** link = &m->sparse;
    while (*link != nullptr) {
      ram_addr_rec* r = *link;
      // An X record reads the same as a missing one, so it is removed on the way. `link` does not
      // advance, because it already leads to the next record.
      if (ram_rec_value(r) == 2) {
        *link = r->next;
        ram_addr_rec_put(r);
        continue;
      }
      append(ram_rec_addr(r), ram_rec_value(r));
      link = &r->next;
    }
    return head;
  }
  // A small memory has more room on its page than addresses: 3 address bits use 8 of the 32
  // places, and the scan must stop there.
  const uint32_t per_page = m->addresses < 1024 ? m->addresses : 1024;
  for (int p = 0; p < m->pages; ++p) {
    const uint32_t* page = m->page_table[p];
    if (page == nullptr) continue;
    for (uint32_t a = 0; a < per_page; ++a) {
      const int v = static_cast<int>((page[a / 16] >> (2 * (a % 16))) & 3u);
      if (v != 2) append(static_cast<uint32_t>(p) * 1024 + a, v);
    }
  }
  return head;
}

void ram_free_storage(ram_mem* m) {
  if (m->kind == RAM_SPARSE) {
    ram_addr_list_free(&m->sparse);
    return;
  }
  // The size must match the allocation in ram_slot. The page table itself stays, and with its
  // entries null every address reads X again.
  const size_t bytes = page_bytes(m->addr_bits);
  for (int p = 0; p < m->pages; ++p) {
    if (m->page_table[p] != nullptr) {
      m_free(m->page_table[p], bytes);
      m->page_table[p] = nullptr;
    }
  }
}

ram_fault_mem* ram_find_fault_mem(ram_mem* m, fault_id fault, int create) {
  for (ram_fault_mem* f = m->fault_mems; f != nullptr; f = f->next)
    if (f->fault == fault) return f;
  if (!create) return nullptr;
  if (free_fault_mems == nullptr) {
    auto* block = static_cast<ram_fault_mem*>(m_alloc(sizeof(ram_fault_mem) * 10));
    for (int i = 0; i < 9; ++i) block[i].next = &block[i + 1];
    block[9].next = nullptr;
    free_fault_mems = block;
    sim_ram_fault_mem_pool_count += 10;
  }
  ram_fault_mem* f = free_fault_mems;
  free_fault_mems = f->next;
  *f = ram_fault_mem{m->fault_mems, fault, nullptr, 0, -1.0, -1};
  m->fault_mems = f;
  return f;
}

int ram_fault_read(ram_mem* m, const ram_fault_mem* f, uint32_t addr) {
  for (const ram_addr_rec* r = f->diffs; r != nullptr && ram_rec_addr(r) <= addr; r = r->next)
    if (ram_rec_addr(r) == addr) return ram_rec_value(r);
  return ram_read_good(m, addr);
}

void ram_fault_store(ram_mem* m, ram_fault_mem* f, int value, uint32_t addr) {
  // The list holds just the addresses where the fault differs from the good memory. With a good 1,
  // storing 0 adds or updates a record and storing 1 removes it.
  const int good = ram_read_good(m, addr);
  ram_addr_rec** link = &f->diffs;
  while (*link != nullptr && ram_rec_addr(*link) < addr) link = &(*link)->next;
  if (*link != nullptr && ram_rec_addr(*link) == addr) {
    if (value == good) {
      ram_addr_rec* r = *link;
      *link = r->next;
      ram_addr_rec_put(r);
      --f->count;
    } else {
      ram_rec_set_value(*link, value);
    }
    return;
  }
  if (value == good) return;
  ram_addr_rec* r = ram_addr_rec_get();
  r->word = (static_cast<uint32_t>(value) << 30) | addr;
  r->next = *link;
  *link = r;
  ++f->count;
}

void ram_fault_all_to_x(ram_mem* m, ram_fault_mem* f) {
  ram_addr_list_free(&f->diffs);
  // Where the good memory is X, a fault at X does not differ, so records are needed only at its
  // known addresses. They are copied from the good contents and set to X, and the loop recounts
  // them.
  f->diffs = ram_known_list(m);
  f->count = 0;
  for (ram_addr_rec* r = f->diffs; r != nullptr; r = r->next, ++f->count) ram_rec_set_value(r, 2);
}

void ram_drop_fault_mem(ram_mem* m, ram_fault_mem* f) {
  for (ram_fault_mem** link = &m->fault_mems; *link != nullptr; link = &(*link)->next) {
    // A pointer that is not in this memory's list is left alone.
    if (*link != f) continue;
    *link = f->next;
    ram_addr_list_free(&f->diffs);
    f->next = free_fault_mems;
    free_fault_mems = f;
    // Clearing the global keeps later code from using an entry that is back in the pool and may be
    // given to another fault.
    if (ram_cur_fault_mem == f) ram_cur_fault_mem = nullptr;
    return;
  }
}
