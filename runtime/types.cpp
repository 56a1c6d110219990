// Type records, cast lists and the ring of module tables shared through the
// capsule "runtime_data_veltrane.type_pointer_capsule".
#include <cstring>
#include <vector>

#include "runtime.h"

namespace vrt {

namespace {

// Builds this module's type records and cast arrays from the catalogue, then joins them to a
// circular list of module tables whose head is published in a capsule, so modules in one
// interpreter share one record per type name. InitTypeTable drives this: it links the table into
// the ring, then adopts records that other tables already hold and merges its own casts into them.
// CheckCast and QueryType work on the merged result afterwards. The state behind S() must have its
// module set before InitTypeTable runs, because that choice filters the catalogue.
constexpr const char* kCapsuleModule = "runtime_data_veltrane";
constexpr const char* kCapsuleAttr = "type_pointer_capsule";
constexpr const char* kCapsuleName = "runtime_data_veltrane.type_pointer_capsule";

// This module's own records and initial cast arrays, built once from the catalogue.
struct OwnTables {
  std::vector<TypeId> ids;            // table order
  // Other structures hold raw pointers into this vector, so it must keep its size once
  // BuildOwnTables has filled it.
  std::vector<TypeRecord> records;    // one per table entry
  std::vector<TypeRecord*> initial;   // pointers into records
  std::vector<TypeRecord*> types;     // count + 1 slots
  std::vector<CastRecord> casts;      // all cast entries, terminators included
  std::vector<CastRecord*> initialCasts;
};

OwnTables& Own() {
  static OwnTables tables;
  return tables;
}

void BuildOwnTables() {
  OwnTables& t = Own();
  if (!t.ids.empty()) return;
  const unsigned bit = BitOf(S().module);
  // Maps a catalogue index to its position in this module's table, with -1 for types the module
  // does not use.
  std::vector<int> slot(kTypeCount, -1);
  for (std::size_t i = 0; i < kTypeCount; ++i) {
    if (kTypeInfo[i].modules & bit) {
      slot[i] = static_cast<int>(t.ids.size());
      t.ids.push_back(static_cast<TypeId>(i));
    }
  }
  const std::size_t n = t.ids.size();
  t.records.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    const TypeInfo& info = kTypeInfo[static_cast<std::size_t>(t.ids[k])];
    t.records[k] = TypeRecord{info.name, (info.bare & bit) ? nullptr : info.displayNames,
                              nullptr, nullptr, nullptr, 0};
    t.initial.push_back(&t.records[k]);
  }

  // Cast arrays: the type itself, then its derived types, then an empty entry.
  std::size_t castCount = 0;
  const CastList* lists = Casts(&castCount);
  std::vector<const CastList*> listOf(n, nullptr);
  // Each type needs two entries besides its sources: one for itself and one terminator. A type
  // with three sources therefore takes five.
  std::size_t total = 2 * n;
  for (std::size_t c = 0; c < castCount; ++c) {
    if (!(lists[c].modules & bit)) continue;
    const int s = slot[static_cast<std::size_t>(lists[c].target)];
    if (s < 0) continue;
    listOf[static_cast<std::size_t>(s)] = &lists[c];
    total += lists[c].count;
  }
  t.casts.reserve(total);  // never reallocated: entries are linked by address
  // Offsets of each type's run in the flat cast vector. If the first type has two sources, it
  // fills entries 0 to 3 and the second type starts at 4.
  std::vector<std::size_t> start(n);
  for (std::size_t k = 0; k < n; ++k) {
    start[k] = t.casts.size();
    t.casts.push_back(CastRecord{&t.records[k], nullptr, nullptr, nullptr});
    if (const CastList* list = listOf[k]) {
      for (std::size_t j = 0; j < list->count; ++j) {
        const int s = slot[static_cast<std::size_t>(list->sources[j])];
        if (s < 0) continue;  // the catalogue names only types of this module
        t.casts.push_back(
            CastRecord{&t.records[static_cast<std::size_t>(s)], IdentityCast, nullptr, nullptr});
      }
    }
    t.casts.push_back(CastRecord{nullptr, nullptr, nullptr, nullptr});
  }
  for (std::size_t k = 0; k < n; ++k) t.initialCasts.push_back(&t.casts[start[k]]);
  // The slots stay null until InitTypeTable resolves them. Searches through the ring stop at a
  // null slot, so a linked but unfilled table yields no matches.
  t.types.assign(n + 1, nullptr);
}

bool InRing(ModuleTypeTable* head, ModuleTypeTable* table) {
  ModuleTypeTable* it = head;
  do {
    if (it == table) return true;
    it = it->next;
  } while (it && it != head);
  return false;
}

ModuleTypeTable* ImportRing() {
  void* head = PyCapsule_Import(kCapsuleName, 1);
  if (!head) PyErr_Clear();
  return static_cast<ModuleTypeTable*>(head);
}

// Prepends the entry, so an array of self, X, Y ends up as the list Y, X, self. The entry must not
// already be in a list, since its links are overwritten.
void LinkCast(TypeRecord* record, CastRecord* cast) {
  if (record->casts) {
    record->casts->prev = cast;
    cast->next = record->casts;
  }
  record->casts = cast;
}

void ReleaseTypeTable(PyObject*) {
  State& s = S();
  // Teardown waits until the last capsule published by this module is destroyed.
  if (--s.publishedCapsules > 0) return;
  ModuleTypeTable& table = s.table;
  for (std::uint64_t i = 0; i < table.count; ++i) {
    TypeRecord* record = table.types[i];
    // The table may contain records adopted from another module, so only bindings marked as owned
    // are freed here.
    if (!record || !record->ownsBinding || !record->binding) continue;
    ClassBinding* binding = record->binding;
    // Detached before the references are dropped, because a decref can run Python code that might
    // reach this record again.
    record->binding = nullptr;
    Py_XDECREF(binding->pyClass);
    Py_XDECREF(binding->newRaw);
    Py_XDECREF(binding->newArgs);
    Py_XDECREF(binding->destroy);
    delete binding;
  }
  Py_CLEAR(s.thisName);
  Py_CLEAR(s.globals);
  Py_CLEAR(s.typeCache);
  s.capsule = nullptr;
}

// Compares a display name part with a query, skipping blanks on both sides.
bool SameIgnoringBlanks(const char* a, const char* aEnd, const char* b, const char* bEnd) {
  // Blanks are skipped before the end test, so trailing ones do not matter: "Foo *" equals "Foo*",
  // while "Foo" and "Foo*" differ.
  for (;;) {
    while (a != aEnd && *a == ' ') ++a;
    while (b != bEnd && *b == ' ') ++b;
    if (a == aEnd || b == bEnd) return a == aEnd && b == bEnd;
    if (*a++ != *b++) return false;
  }
}

// The display names are alternatives separated by '|', and a match with one whole alternative is
// enough.
bool DisplayNameMatches(const TypeRecord* record, const char* name) {
  const char* text = record->displayNames;
  if (!text) return false;
  const char* nameEnd = name + std::strlen(name);
  for (;;) {
    const char* bar = std::strchr(text, '|');
    const char* end = bar ? bar : text + std::strlen(text);
    if (SameIgnoringBlanks(text, end, name, nameEnd)) return true;
    if (!bar) return false;
    text = bar + 1;
  }
}

}  // namespace

State gState;

void* IdentityCast(void* pointer, int*) { return pointer; }

void* ApplyCast(CastRecord* cast, void* pointer) {
  int newMemory = 0;
  // A null converter means the pointer is already right, as in the entry each type has for itself.
  return cast->converter ? cast->converter(pointer, &newMemory) : pointer;
}

CastRecord* CheckCast(const char* name, TypeRecord* wanted) {
  if (!wanted) return nullptr;
  for (CastRecord* cast = wanted->casts; cast; cast = cast->next) {
    if (std::strcmp(cast->source->name, name) != 0) continue;
    // With entries A, B, C and a match on C, the order becomes C, A, B, so repeated checks of the
    // same type end at the first comparison.
    if (cast != wanted->casts) {  // move to the front, keeping the others in order
      cast->prev->next = cast->next;
      if (cast->next) cast->next->prev = cast->prev;
      cast->next = wanted->casts;
      cast->prev = nullptr;
      wanted->casts->prev = cast;
      wanted->casts = cast;
    }
    return cast;
  }
  return nullptr;
}

// Visits the tables from start up to, but not including, end; passing the same table twice
// searches the whole ring.
TypeRecord* FindTypeByName(ModuleTypeTable* start, ModuleTypeTable* end, const char* name) {
  ModuleTypeTable* it = start;
  do {
    for (std::uint64_t i = 0; i < it->count; ++i) {
      TypeRecord* record = it->types[i];
      if (!record || !record->name) break;
      if (std::strcmp(record->name, name) == 0) return record;
    }
    it = it->next;
  } while (it && it != end);
  return nullptr;
}

void InitTypeTable() {
  State& s = S();
  ModuleTypeTable& table = s.table;
  BuildOwnTables();
  OwnTables& own = Own();

  bool initialisedBefore = true;
  // A null next marks a table that was never set up. It first becomes a ring of one.
  if (!table.next) {
    table.next = &table;
    table.types = own.types.data();
    table.count = own.ids.size();
    table.initialTypes = own.initial.data();
    table.initialCasts = own.initialCasts.data();
    table.clientData = nullptr;
    initialisedBefore = false;
  }

  if (ModuleTypeTable* head = ImportRing()) {
    if (InRing(head, &table)) return;
    // Inserted right after the head: A, B becomes A, C, B. Starting at table.next and stopping at
    // this table then covers every other table.
    table.next = head->next;
    head->next = &table;
    // This module's owning proxies hold references on the shared capsule too,
    // and the module keeps one of its own: the records' class bindings then
    // outlive every owning proxy of every module, also at interpreter exit.
    if (!s.capsule) {
      PyObject* module = PyImport_AddModule(kCapsuleModule);  // borrowed
      s.capsule = module ? PyObject_GetAttrString(module, kCapsuleAttr) : nullptr;
      if (!s.capsule) PyErr_Clear();
    }
  } else {
    PyObject* module = PyImport_AddModule(kCapsuleModule);  // borrowed
    PyObject* capsule = PyCapsule_New(&table, kCapsuleName, ReleaseTypeTable);
    // On success PyModule_AddObject takes over the reference, so s.capsule is borrowed here,
    // unlike the owned one fetched above. On failure the reference is still ours to drop.
    if (module && capsule && PyModule_AddObject(module, kCapsuleAttr, capsule) == 0) {
      ++s.publishedCapsules;
      s.capsule = capsule;
    } else {
      Py_XDECREF(capsule);
      PyErr_Clear();
    }
  }
  // A table set up earlier has its records and casts resolved already; linking the casts again
  // would corrupt the lists.
  if (initialisedBefore) return;

  const bool others = table.next != &table;
  for (std::uint64_t i = 0; i < table.count; ++i) {
    TypeRecord* initial = table.initialTypes[i];
    TypeRecord* record = initial;
    if (others) {
      if (TypeRecord* found = FindTypeByName(table.next, &table, initial->name)) record = found;
    }
    for (CastRecord* cast = table.initialCasts[i]; cast->source; ++cast) {
      TypeRecord* found =
          others ? FindTypeByName(table.next, &table, cast->source->name) : nullptr;
      if (found) {
        // The record is our own, but the source type exists elsewhere, so the entry is redirected
        // to the shared record before linking.
        if (record == initial) {
          cast->source = found;
        } else if (CheckCast(found->name, record)) {
          continue;  // the adopted record has this entry already
        }
      }
      LinkCast(record, cast);
    }
    table.types[i] = record;
    // Lookups by TypeId thus give the adopted record where there is one, not this module's private
    // duplicate.
    s.byId[static_cast<std::size_t>(own.ids[i])] = record;
  }
  table.types[table.count] = nullptr;
}

TypeRecord* QueryType(const char* name) {
  State& s = S();
  if (!s.typeCache) {
    s.typeCache = PyDict_New();
    if (!s.typeCache) {
      PyErr_Clear();
      return nullptr;
    }
  }
  PyObject* key = PyUnicode_FromString(name);
  if (!key) {
    PyErr_Clear();
    return nullptr;
  }
  TypeRecord* result = nullptr;
  if (PyObject* cached = PyDict_GetItemWithError(s.typeCache, key)) {  // borrowed
    result = static_cast<TypeRecord*>(PyCapsule_GetPointer(cached, nullptr));
  } else if (ModuleTypeTable* head = ImportRing()) {
    // Exact names are tried across the whole ring before any display name, so a display name
    // cannot hide an exact match.
    result = FindTypeByName(head, head, name);
    if (!result) {
      ModuleTypeTable* it = head;
      do {
        for (std::uint64_t i = 0; i < it->count && !result; ++i) {
          TypeRecord* record = it->types[i];
          if (!record || !record->name) break;
          if (DisplayNameMatches(record, name)) result = record;
        }
        it = it->next;
      } while (!result && it && it != head);
    }
    // Only hits are cached. A name that is unknown now can still be found after another module
    // joins the ring.
    if (result) {
      PyObject* capsule = PyCapsule_New(result, nullptr, nullptr);
      if (!capsule || PyDict_SetItem(s.typeCache, key, capsule) < 0) PyErr_Clear();
      Py_XDECREF(capsule);
    }
  }
  Py_DECREF(key);
  return result;
}

TypeRecord* CharPointerType() {
  State& s = S();
  // Looked up once; a null result is remembered as well.
  if (!s.charTypeKnown) {
    s.charType = QueryType("_p_char");
    s.charTypeKnown = true;
  }
  return s.charType;
}

const char* TypeDisplayName(const TypeRecord* record) {
  if (!record) return "unknown";
  if (!record->displayNames) return record->name;
  // The last alternative is the one shown: "a|b" gives "b".
  const char* last = std::strrchr(record->displayNames, '|');
  return last ? last + 1 : record->displayNames;
}

}  // namespace vrt
