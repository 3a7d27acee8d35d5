/*
 * Checks the sorted list of links between control names and marker widgets, and the owning and
 * plain list templates, through their public calls. The ownership tests use an item whose
 * destructor raises a counter held by the test, so a leak or a double release shows up as a wrong
 * number. The list takes an item over only when Add returns an index of zero or more; after a
 * refusal the caller still holds it, which is why refused items can live on the stack. Counters
 * and stack items are declared before the inner scope that holds a list, because they must outlive
 * it.
 */
#include "u_jxInputValidatorMarkerList.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include <vector>

namespace {

// An item that counts how often it is destroyed.
struct TCountedItem {
  // Keeps a reference to the caller's counter, not a copy, so the counter must be declared before
  // whatever holds the item.
  TCountedItem(std::string _Key, int& _Frees) : Key(std::move(_Key)), Frees(_Frees) {}
  ~TCountedItem() { ++Frees; }
  std::string Key;
  int& Frees;
};

// A sorted owning list over counted items, compared case-sensitively.
class TCountedList : public _JX_SORTED_OBJECT_LIST_TEMPLATE_<TCountedItem> {
public:
  std::string KeyOf(TCountedItem* _Item) const override { return _Item->Key; }
  int32_t Compare(const std::string& _Key1, const std::string& _Key2) const override { return _Key1.compare(_Key2); }
};

std::vector<std::string> KeysOf(const TInputValidatorShapeList& _List) {
  std::vector<std::string> keys;
  for (int32_t i = 0; i < _List.Count(); ++i)
    keys.push_back(_List.Items(i)->ControlName);
  return keys;
}

// Adds a link, handing it to the list only when the list took it.
int32_t AddLink(TInputValidatorShapeList& _List, const std::string& _Name, QWidget* _Shape = nullptr) {
  // The unique_ptr keeps the link until Add has returned an index. If Add throws or gives a
  // negative index, release() is not reached and the link is freed here, so callers can provoke
  // errors without leaking.
  auto link = std::make_unique<TControlShapeLink>(_Name, _Shape);
  const int32_t index = _List.Add(link.get());
  if (index >= 0)
    link.release();
  return index;
}

TEST(MarkerList, ComparesWithFoldedLettersOnly) {
  const TInputValidatorShapeList list;
  // The rows pin down folding to upper case: '_' (0x5F) lies above 'Z' (0x5A) but below 'a'
  // (0x61), so "_A" after "ZZ" and "[" after "z" hold only for upper case. The bytes 0xE4 and 0xC4
  // stay different, so letters outside ASCII are not folded, and 0x80 after "z" shows that bytes
  // compare as unsigned.
  struct {
    const char* A;
    const char* B;
    int Sign;
  } const cases[] = {
      {"Edit1", "edit1", 0}, {"EDIT1", "edit1", 0}, {"_A", "ZZ", 1},     {"Ab", "abc", -1},
      {"", "", 0},           {"", "a", -1},         {"a", "", 1},        {"[", "z", 1},
      {"@", "a", -1},        {"a1", "A2", -1},      {"\xE4", "\xC4", 1}, {"\x80", "z", 1},
  };
  for (const auto& c : cases) {
    const int32_t r = list.Compare(c.A, c.B);
    // Reduces the result to -1, 0 or 1, since the size of the number carries no meaning. The
    // swapped call below must give the opposite sign, or a sorted search could not rely on the
    // order.
    EXPECT_EQ(c.Sign, (r > 0) - (r < 0)) << c.A << " vs " << c.B;
    const int32_t back = list.Compare(c.B, c.A);
    EXPECT_EQ(-c.Sign, (back > 0) - (back < 0)) << c.B << " vs " << c.A;
  }
}

TEST(MarkerList, KeepsLinksInFoldedOrder) {
  TInputValidatorShapeList list;
  for (const char* name : {"ZZ", "_A", "abc", "Ab", "edit2", "Edit1", ""})
    AddLink(list, name);
  EXPECT_EQ((std::vector<std::string>{"", "Ab", "abc", "Edit1", "edit2", "ZZ", "_A"}), KeysOf(list));
}

TEST(MarkerList, FindsLinksWhateverTheCase) {
  TInputValidatorShapeList list;
  QWidget shape;
  AddLink(list, "Edit1", &shape);
  AddLink(list, "Edit2");
  TControlShapeLink* link = nullptr;
  ASSERT_TRUE(list.TryGetItem("EDIT1", link));
  EXPECT_EQ(&shape, link->Shape);
  EXPECT_EQ("Edit1", link->ControlName);
  EXPECT_TRUE(list.Contains("edit2"));
  int32_t index = -1;
  EXPECT_TRUE(list.Search("eDiT2", index));
  EXPECT_EQ(1, index);

  // A failed lookup must leave the caller's pointer as it was, so it starts at a recognisable
  // object instead of null. Search does write its index on failure: the place where the name would
  // go, here 2, behind Edit1 and Edit2.
  TControlShapeLink untouched("x", nullptr);
  TControlShapeLink* missing = &untouched;
  EXPECT_FALSE(list.TryGetItem("Edit3", missing));
  EXPECT_EQ(&untouched, missing);
  EXPECT_FALSE(list.Search("Edit3", index));
  EXPECT_EQ(2, index);
}

TEST(MarkerList, SearchInAnEmptyListGivesIndexZero) {
  const TInputValidatorShapeList list;
  int32_t index = -1;
  EXPECT_FALSE(list.Search("Edit1", index));
  EXPECT_EQ(0, index);
  EXPECT_FALSE(list.Contains(""));
}

TEST(MarkerList, ADuplicateNameRaisesTheErrorNamingTheList) {
  TInputValidatorShapeList list;
  EXPECT_EQ(DuplicatesError, list.Duplicates());
  EXPECT_TRUE(list.OwnsObjects());
  AddLink(list, "Edit1");
  for (const char* name : {"edit1", "EDIT1", "Edit1"}) {
    // The link lives on the stack, so a list that kept it after throwing would later delete memory
    // it does not own.
    TControlShapeLink link(name, nullptr);
    try {
      list.Add(&link);
      ADD_FAILURE() << name << " was added";
    } catch (const rtl::EListError& e) {
      EXPECT_STREQ("[TInputValidatorShapeList] List does not allow duplicates.", e.what());
    }
    EXPECT_EQ(1, list.Count());
  }
}

TEST(MarkerList, ControlsWithoutANameShareOneLink) {
  TInputValidatorShapeList list;
  // An empty name is a key like the others, so the second unnamed control meets the duplicate rule
  // instead of getting a link of its own.
  EXPECT_EQ(0, AddLink(list, ""));
  EXPECT_THROW(AddLink(list, ""), rtl::EListError);
  TControlShapeLink* link = nullptr;
  EXPECT_TRUE(list.TryGetItem("", link));
  EXPECT_EQ(1, list.Count());
}

TEST(SortedList, DuplicatesInTheThreeModes) {
  int frees = 0;
  {
    TCountedList list;
    list.SetDuplicates(DuplicatesAccept);
    auto* first = new TCountedItem("k", frees);
    auto* second = new TCountedItem("k", frees);
    auto* third = new TCountedItem("k", frees);
    EXPECT_EQ(0, list.Add(new TCountedItem("a", frees)));
    EXPECT_EQ(1, list.Add(first));
    EXPECT_EQ(2, list.Add(new TCountedItem("z", frees)));
    // Equal keys keep their order of arrival: with a, k, z in the list the second k goes to index
    // 2, behind the first and before z, and the third to 3. Search then reports the first of the
    // run, index 1.
    EXPECT_EQ(2, list.Add(second));
    EXPECT_EQ(3, list.Add(third));
    ASSERT_EQ(5, list.Count());
    EXPECT_EQ(first, list.Items(1));
    EXPECT_EQ(second, list.Items(2));
    EXPECT_EQ(third, list.Items(3));
    int32_t index = -1;
    EXPECT_TRUE(list.Search("k", index));
    EXPECT_EQ(1, index);

    // Changing the mode leaves the duplicates already stored alone; it only decides what the next
    // Add does. Ignore answers -1, Error throws, and neither takes the item.
    list.SetDuplicates(DuplicatesIgnore);
    TCountedItem ignored("k", frees);
    EXPECT_EQ(-1, list.Add(&ignored));
    EXPECT_EQ(5, list.Count());

    list.SetDuplicates(DuplicatesError);
    TCountedItem refused("a", frees);
    EXPECT_THROW(list.Add(&refused), rtl::EListError);
    EXPECT_EQ(5, list.Count());
    EXPECT_EQ(0, frees) << "neither a refused nor an ignored item is freed";
  }
  EXPECT_EQ(5 + 2, frees) << "the five items of the list once, the two on the stack";
}

TEST(SortedList, TheErrorNamesTheConcreteList) {
  int frees = 0;
  TCountedList list;
  list.Add(new TCountedItem("a", frees));
  TCountedItem again("a", frees);
  try {
    list.Add(&again);
    ADD_FAILURE() << "no error";
  } catch (const rtl::EListError& e) {
    EXPECT_EQ(std::string("[") + JxClassNameOf(typeid(TCountedList)) + "] List does not allow duplicates.", e.what());
    EXPECT_NE(std::string::npos, std::string(e.what()).find("TCountedList"));
  }
}

TEST(SortedList, ClearAndDestructionFreeOwnedItemsOnce) {
  int frees = 0;
  {
    TCountedList list;
    list.Add(new TCountedItem("b", frees));
    list.Add(new TCountedItem("a", frees));
    list.Clear();
    EXPECT_EQ(2, frees);
    EXPECT_EQ(0, list.Count());
    list.Add(new TCountedItem("c", frees));
    // Extract hands ownership back, so the unique_ptr must free "c". The final count of 4 is a and
    // b from Clear, c from this pointer and d from the list's destructor.
    std::unique_ptr<TCountedItem> extracted(list.Extract(0));
    EXPECT_EQ(2, frees) << "Extract does not release";
    EXPECT_EQ(0, list.Count());
    list.Add(new TCountedItem("d", frees));
  }
  EXPECT_EQ(4, frees);
}

TEST(SortedList, AListThatDoesNotOwnItsObjectsFreesNothing) {
  int frees = 0;
  TCountedItem a("a", frees), b("b", frees);
  {
    TCountedList list;
    // Must come before the scope ends, because the items are on the stack and an owning list would
    // delete them. The last Add after Clear leaves one item for the destructor to pass over as
    // well.
    list.SetOwnsObjects(false);
    list.Add(&b);
    list.Add(&a);
    EXPECT_EQ(&a, list.Items(0));
    list.Clear();
    list.Add(&a);
  }
  EXPECT_EQ(0, frees);
}

TEST(SortedList, ItemsAndExtractOutsideTheListRaiseTheIndexError) {
  int frees = 0;
  TCountedList list;
  list.Add(new TCountedItem("a", frees));
  for (int32_t index : {-1, 1}) {
    EXPECT_THROW(list.Items(index), rtl::EListError) << index;
    EXPECT_THROW(list.Extract(index), rtl::EListError) << index;
  }
  EXPECT_EQ(1, list.Count());
  EXPECT_EQ(0, frees);
}

TEST(SortedList, InsertPutsAnItemWhereItIsTold) {
  int frees = 0;
  TCountedList list;
  list.Add(new TCountedItem("a", frees));
  list.Add(new TCountedItem("c", frees));
  auto* z = new TCountedItem("z", frees);
  // Insert does not look at the key: z lands in front of a, which breaks the sorted order that
  // Search depends on, so nothing is searched afterwards.
  list.Insert(0, z);
  EXPECT_EQ(z, list.Items(0));
  EXPECT_THROW(list.Insert(5, nullptr), rtl::EListError);
  EXPECT_EQ(3, list.Count());
}

TEST(PlainList, AppendsAndReleasesNothing) {
  int frees = 0;
  // The keys run against the order of adding, so a list that sorted would put b first.
  TCountedItem a("b", frees), b("a", frees);
  {
    _JX_LIST_TEMPLATE_<TCountedItem> list;
    EXPECT_EQ(0, list.Add(&a));
    EXPECT_EQ(1, list.Add(&b));
    EXPECT_EQ(&a, list.Items(0));
    EXPECT_EQ(&b, list.Extract(1));
    list.Insert(0, &b);
    EXPECT_EQ(&b, list.Items(0));
    list.Clear();
    EXPECT_EQ(0, list.Count());
    list.Add(&a);
  }
  EXPECT_EQ(0, frees);
}

TEST(MarkerList, DestructionFreesTheLinksAndLeavesTheShapesAlive) {
  QWidget form;
  // A QPointer turns null when its widget is destroyed, which makes a list that deleted its shapes
  // visible without touching freed memory.
  QPointer<QWidget> first = new QWidget(&form);
  QPointer<QWidget> second = new QWidget(&form);
  {
    TInputValidatorShapeList list;
    AddLink(list, "Edit1", first);
    AddLink(list, "Edit2", second);
    list.Clear();
    EXPECT_EQ(0, list.Count());
    EXPECT_FALSE(first.isNull());
    AddLink(list, "Edit1", first);
    AddLink(list, "ComboBox1", second);
  }
  EXPECT_FALSE(first.isNull());
  EXPECT_FALSE(second.isNull());
  EXPECT_EQ(2, form.children().size());
}

} // namespace
