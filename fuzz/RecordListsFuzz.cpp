// Record blocks as the servers send them and the language file holds them: any bytes decode
// without a crash or an allocation beyond the block, and what decoded re-encodes to a block
// that decodes to the same records.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/model/UCompParams.h"
#include "client/model/UCompanys.h"
#include "client/model/UCustBills.h"
#include "client/model/UCustFunds.h"
#include "client/model/UCustHistorys.h"
#include "client/model/UCustomer.h"
#include "client/model/UMails.h"
#include "client/model/UProducts.h"
#include "client/model/USYSParams.h"
#include "client/model/USYSResources.h"

namespace {

using TMakeList = std::function<std::unique_ptr<TCollectionEx>()>;

// Wraps one list type in a factory, so lists of unrelated types sit in one vector and a run can
// make two fresh lists of the same type.
template <class TList>
TMakeList Make() {
  return [] { return std::make_unique<TList>(); };
}

// Eleven factories, built on the first call and kept; the input's first value picks one by its
// index.
const std::vector<TMakeList>& Lists() {
  static const std::vector<TMakeList> lists = {
      Make<TProducts>(),     Make<TCustBills>(), Make<TCustomers>(),     Make<TCustFunds>(),
      Make<TCustFundSumms>(), Make<TCustHistorys>(), Make<TMails>(),     Make<TSYSParams>(),
      Make<TSYSResources>(), Make<TCompanys>(),  Make<TCompParams>(),
  };
  return lists;
}

// Concatenates every item's WriteToStream output in item order; an item that decoded but cannot be
// written aborts the run.
std::string Encode(const TCollectionEx& List) {
  std::string Block;
  for (int i = 0; i < List.Count(); ++i)
    if (!List.Item(i)->WriteToStream(Block)) std::abort();
  return Block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FuzzedDataProvider In(Data, Size);
  const TMakeList& MakeList = Lists()[In.ConsumeIntegralInRange<size_t>(0, Lists().size() - 1)];
  // Paths 0 and 1 both decode through ReadFromBuf, differing only in its last argument; path 2
  // takes the block as a string through LoadFromStream.
  const int Path = In.ConsumeIntegralInRange(0, 2);
  const std::vector<uint8_t> Block = In.ConsumeRemainingBytes<uint8_t>();

  std::unique_ptr<TCollectionEx> List = MakeList();
  List->Clear();
  bool Decoded = false;
  if (Path == 2) {
    Decoded = List->LoadFromStream(std::string(Block.begin(), Block.end()));
  } else {
    Decoded = List->ReadFromBuf(Block.data(), int64_t(Block.size()), true, Path == 1);
  }
  // A refused block ends the input, and a block read by path 1 is only decoded, never re-encoded.
  if (!Decoded || Path == 1) return 0;

  const std::string First = Encode(*List);
  std::unique_ptr<TCollectionEx> Again = MakeList();
  if (!Again->ReadFromBuf(reinterpret_cast<const uint8_t*>(First.data()), int64_t(First.size()), true, false))
    std::abort();
  // The lists are compared through their encodings, so the second decode must give the same count
  // and write back byte for byte the same block.
  if (Again->Count() != List->Count() || Encode(*Again) != First) std::abort();
  return 0;
}
