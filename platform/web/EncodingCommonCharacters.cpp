/*
 * Counts how many of a UTF-8 text's characters in one language's block are among a fixed list of
 * that language's most used characters. Each list is decoded once, on first use, into a sorted
 * vector of code points held in a function-local static. Every in-range character of the text is
 * then looked up by binary search. Characters outside the block count toward neither total.
 */
#include "platform/web/EncodingCommonCharacters.h"

#include <algorithm>
#include <vector>

#include "platform/foundation/Utf8.h"

namespace pf {

namespace {

// The 300 Han characters most used in each of the Chinese manual pages a Linux system installs
// (Simplified, then Traditional), and the 300 Hangul syllables most used in the Korean ones, listed by
// tools/page_encoding/common_characters.py.
constexpr std::string_view kCommonHan =
    "的用文件户页选项手册码示息如名一以密个统使置可系果信将显是为在或出数不会此配中定"
    "有令述字行它了索命称这组参理式并认搜描要默和包节账时表指作设分符编程序于录量能退"
    "号环境变通路径值含所列格输管到次更来对提据面解应见全本大加库章确帮助些常过其下您"
    "安法结该存则登请打印成查化段转目器关构改每新消只正匹后引需供层处同入种子方任进者"
    "隔合覆相前纲词与盖换最被具度工由找终操串效建区给动调端未预冒多保必须期写容何主域"
    "告空语当版年创们错而非概键释标单试展检接注代替现位除警部宽情内生小制没开也况执若"
    "析之自上影取传缓明括扩他意及经套员无求因添哪都义问地实从读源某例集样准装简向龄误"
    "重复备达已言阅失日看形类间许边得逗访测败組號群帳檔為統錄設訊案選會你個項稱立須這"
    "時來預數資變碼參後當增義則關將動於過權現口沒給修語該然外話進並許移停放電輸執覽始"
    "傳額刪顯欄冊舊限人等讀好般開再樣唯留起內就白紀體頁計見譯比星確想負逐藉均家按秀說"
    "總瀏但維護國論壇翻劃經做允寫去裏太運們員別記且結況往幫線照份止幾複製真實姓交談模"
    "辦室短換考首調標類問另戶應超級美慢至先條業型我批還附又從利遞特性適對即";
constexpr std::string_view kCommonHangul =
    "다니이을하는에지로일정를용압축파한기은합수사제서의리해가시값스습으면모션있터설나"
    "트옵할드도전만입않어명경보고대필크식과동력때행량자인작록메상그본여우들프타더오문"
    "적령바레원형단출또데비라게부유요아소름간표검미결와분버체계없며내조블실너준성음거"
    "위림장중페처치활주진환예최무각든개야접세램방딕셔히색번별율티틸능했려냅목추두따변"
    "코른호알영당참저딩구속템마통신류십반패안종럼선현러디초공태향같줄건재막확헤렬절래"
    "컬널차립달떤갑약베된산줍후항섹되및빠순임물찾끝화석져받넣관특근쓸르집함납점양법복"
    "큰료넘못았갯느열늘볼올백몇질새택런생매배많낼움셋직됩총릅취까역읽좋꾸붙큼외링운앞"
    "브연말황금럴델맞길청떄째뒤걸증닌슷존쉼강";

// Decodes the UTF-8 list into code points and sorts them so binary_search can find them; a
// character listed twice stays duplicated, which binary_search tolerates.
std::vector<char32_t> commonSorted(std::string_view listed) {
  std::vector<char32_t> out;
  for (std::size_t at = 0; at < listed.size();) {
    const utf8::Character c = utf8::decode(listed, at);
    out.push_back(c.codePoint);
    // Advances by the byte length that decode reported for the character at this position.
    at += c.size;
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The text's characters between first and last; bounded by the text's size.
EncodingCommonCharacters::Share commonShare(std::string_view text, const std::vector<char32_t>& common,
                                            char32_t first, char32_t last) {
  EncodingCommonCharacters::Share share;
  for (std::size_t at = 0; at < text.size();) {
    const utf8::Character c = utf8::decode(text, at);
    at += c.size;
    // Only code points in [first, last] count. For a text of three characters, two of them in the
    // block and one of those listed, all is 2 and common is 1.
    if (c.codePoint < first || c.codePoint > last) continue;
    ++share.all;
    // binary_search yields a bool, added as 0 or 1.
    share.common += std::binary_search(common.begin(), common.end(), c.codePoint);
  }
  return share;
}

}  // namespace

EncodingCommonCharacters::Share EncodingCommonCharacters::chinese(std::string_view text) {
  // A function-local static is initialised exactly once, even with concurrent first callers, so
  // the list is built on the first call and shared afterwards.
  static const std::vector<char32_t> common = commonSorted(kCommonHan);
  return commonShare(text, common, 0x4E00, 0x9FFF);
}

EncodingCommonCharacters::Share EncodingCommonCharacters::korean(std::string_view text) {
  static const std::vector<char32_t> common = commonSorted(kCommonHangul);
  // 0xAC00–0xD7A3 is the block of precomposed Hangul syllables; separate jamo fall outside it and
  // are not counted.
  return commonShare(text, common, 0xAC00, 0xD7A3);
}

}  // namespace pf
