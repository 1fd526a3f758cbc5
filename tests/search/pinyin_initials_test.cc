/*
 * Tests the pinyin initials of GBK text. InitialOf maps one two-byte code to a capital letter or a
 * blank, and Initials maps a whole string while keeping ASCII bytes as they are. The tests walk
 * every level-one character against the first character of each letter, check codes outside the
 * level-one grid, and check a hand-picked sample of level-two characters.
 */
#include "search/pinyin_initials.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/gbk.h"
#include "support/gbk_text.h"

namespace mz::pinyin {
namespace {

using testing::Gbk;

// The code of the first character is the lead byte times 256 plus the trail byte, so 0xB0 0xA1
// gives 0xB0A1.
uint32_t CodeOf(std::string_view gbk) {
  return static_cast<uint8_t>(gbk[0]) * 256u + static_cast<uint8_t>(gbk[1]);
}

char InitialOfCharacter(std::string_view utf8) {
  const std::string gbk = Gbk(utf8);
  return InitialOf(static_cast<uint8_t>(gbk[0]), static_cast<uint8_t>(gbk[1]));
}

TEST(PinyinInitials, ConvertsTexts) {
  // ASCII letters, digits and blanks stay as typed, and each full-width mark turns into one blank,
  // as in "a，b".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"中国地图", "ZGDT"}, {"第一章", "DYZ"}, {"第三章", "DSZ"}, {"Win7系统", "Win7XT"},
      {"学", "X"},          {"a，b", "a b"},   {"", ""},          {"一 二", "Y E"},
      {"《三国》", " SG "},
  };
  for (const auto& [utf8, initials] : cases) {
    EXPECT_EQ(Initials(Gbk(utf8)), initials) << utf8;
  }
}

TEST(PinyinInitials, LoneLeadByteAtTheEndGivesOneCharacter) {
  // 0xB0 with a missing trail byte: code 0xB000 lies in no range and no line.
  EXPECT_EQ(Initials(Gbk("中") + "\xB0"), "Z ");
  // A dangling lead byte after ASCII text still yields one blank.
  EXPECT_EQ(Initials("ab\xB0"), "ab ");
}

// Every first-level character, walked in code order: the letter changes exactly at
// the first character of each letter, and nowhere else.
TEST(PinyinInitials, EveryLevelOneCharacterFollowsTheOrderOfItsLetter) {
  // The list has no I, U or V, so no level-one character may take those letters.
  const std::vector<std::pair<std::string, char>> first_of_letter = {
      {"啊", 'A'}, {"芭", 'B'}, {"擦", 'C'}, {"搭", 'D'}, {"蛾", 'E'}, {"发", 'F'},
      {"噶", 'G'}, {"哈", 'H'}, {"击", 'J'}, {"喀", 'K'}, {"垃", 'L'}, {"妈", 'M'},
      {"拿", 'N'}, {"哦", 'O'}, {"啪", 'P'}, {"期", 'Q'}, {"然", 'R'}, {"撒", 'S'},
      {"塌", 'T'}, {"挖", 'W'}, {"昔", 'X'}, {"压", 'Y'}, {"匝", 'Z'},
  };
  size_t walked = 0;
  size_t next = 0;
  // The letter starts at 0, so any code before the first listed character must give 0.
  char letter = 0;
  // Forty rows of 94 trail bytes, less the five past 0xD7F9, make the 3755 characters counted
  // below.
  for (uint32_t lead = 0xB0; lead <= 0xD7; ++lead) {
    for (uint32_t trail = 0xA1; trail <= 0xFE; ++trail) {
      if (lead == 0xD7 && trail > 0xF9) {
        continue;  // the last row of level one ends at 0xD7F9
      }
      const uint32_t code = lead * 256 + trail;
      // When the walk reaches the next first character, the expected letter moves on and holds
      // until the one after.
      if (next < first_of_letter.size() && code == CodeOf(Gbk(first_of_letter[next].first))) {
        letter = first_of_letter[next].second;
        ++next;
      }
      ASSERT_EQ(InitialOf(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)), letter)
          << std::hex << code;
      ++walked;
    }
  }
  EXPECT_EQ(walked, 3755u);
  EXPECT_EQ(next, first_of_letter.size());
}

// These codes have a trail byte below 0xA1, outside the level-one grid but inside a letter's
// range, and they take that letter.
TEST(PinyinInitials, ExtensionCodesInsideARangeTakeItsLetter) {
  EXPECT_EQ(InitialOf(0xB1, 0x40), 'B');  // inside the B range, trail below 0xA1
  EXPECT_EQ(InitialOf(0xD5, 0x40), 'Z');  // inside the Z range, trail below 0xA1
}

TEST(PinyinInitials, TheULineConvertsToU) {
  const std::string line = Gbk("辪癷曢烪燞躼洜毜毝桛毮朑焽鶑鎼鐢霻闧焑屗歚徚鍂贘皼斏");
  // Twenty-six two-byte characters, each expected to give U.
  ASSERT_EQ(line.size(), 52u);
  EXPECT_EQ(Initials(line), std::string(26, 'U'));
}

TEST(PinyinInitials, FullWidthPunctuationAndSymbolsGiveABlank) {
  // Full-width letters and digits, the numero sign and kana also give a blank rather than a
  // letter.
  for (const char* mark : {"，", "。", "！", "？", "：", "；", "、", "（", "）", "“", "”",
                           "【", "】", "《", "》", "…",  "—",  "　", "Ａ", "１", "№", "あ"}) {
    EXPECT_EQ(InitialOfCharacter(mark), ' ') << mark;
  }
}

// Second-level characters, each checked by hand against its reading; characters with
// several common readings of different initials are left out.
TEST(PinyinInitials, SecondLevelCharactersTakeTheInitialOfTheirReading) {
  const std::vector<std::pair<char, std::string>> sample = {
      {'A', "嫒瑷锿鏖媪聱螯鳌廒遨獒岙坳谙鹌庵桉铵犴揞埯"},
      {'B', "钹鹎邶荸狴庳愎弼鞴趵鸨褓龅煲鳊砭煸碥汴弁忭苄飑镖髟瘭镳鳔婊缤槟殡膑髌鬓"},
      {'C', "璨骖粲岑涔嵯蹉脞锉厝爨汆撺镩淙骢璁苁琮猝蹙殂蹴啜踔辍龊惝伥阊鲳菖徜氅怅"},
      {'D', "玳岱迨绐甙埭眈聃儋殚瘅赕氘纛嘀镝籴骶柢砥娣谛碲玷癜巅踮貂鲷垤堞耋喋牒蹀鲽酊啶腚碇"},
      {'E', "婀屙苊锷腭颚谔萼愕轭呃珥铒鸸迩鲕"},
      {'F', "砝燔蘩畈鲂舫邡枋绯霏鲱淝腓悱斐蜚篚狒痱镄棼鼢偾瀵鲼酆葑砜呋趺跗麸稃孚桴蜉罘郛艴黻黼"},
      {'G',
       "尕钆旮丐陔垓赅罡筻槔睾锆诰郜藁缟圪塥嗝哿舸艮亘茛哏赓绠哽鲠诟媾遘彀缑篝鞲岣觚罟牯瞽毂汩诂"
       "鲴"},
      {'H',
       "邗焓晗菡颔撖瀚蚶鼾颢灏皓蒿薅嚆诃阖翮劾曷盍蘅珩薨蕻黉訇闳泓蚝篌瘊骺逅堠鲎唿惚猢煳斛槲鹕醐笏"
       "怙扈祜鹱"},
      {'J',
       "丌乩芨屐笄剞犄跻齑墼羁嵴蒺殛戢蕺觊跽霁鲫稷骥戬谫湔缣搛鹣鲣鞯枧睑裥锏踺僭謇蹇噍醮皎佼鲛艽茭"
       "鹪蛟桀碣羯讦拮孑婕疖骱蚧廑卺瑾馑堇槿赆缙觐噤荩泾旌菁阱刭肼儆憬迥扃"},
      {'K',
       "佧胩锎剀垲恺铠蒈锴忾莰瞰戡龛伉闶钪尻栲犒铐疴珂轲钶颏髁岢恪氪溘骒缂锞裉铿芤眍筘蔻刳堀喾绔侉"
       "蒯郐哙狯脍髋诓哐夼邝圹纩贶夔逵馗喹暌揆蝰跬喟聩篑蒉悃阃琨锟醌鲲蛞"},
      {'L', "邋旯砬瘌徕涞崃铼赉睐籁癞岚漤镧阆锒稂螂蒗唠崂铹醪栳铑耢仂叻泐鳓诔嫘缧檑羸耒酹嘞塄"},
      {'M',
       "嬷蟆犸杩霾荬劢缦镘鳗墁邙硭漭蟒旄髦瑁茆峁泖昴耄袤瞀懋嵋湄猸楣镅鹛浼袂魅扪钔懑焖甍瞢蠓艋勐蜢"
       "礞冖芈咪弭敉脒宓谧嘧泯闵岷珉缗鳘苠眄沔湎腼喵缈淼眇邈咩蠛篾"},
      {'N',
       "肭衲镎艿鼐萘囡喃楠赧腩蝻囔攮曩馕孬呶硇铙猱蛲垴瑙讷铌鲵猊伲昵睨旎鲇辇埝廿嬲脲茑陧嗫颞蹑蘖咛"
       "聍甯妞狃忸侬哝耨孥驽弩胬恧钕衄傩锘"},
      {'O', "讴瓯怄耦"},
      {'P',
       "葩杷筢俳哌蒎爿蟠泮袢襻滂逄狍匏庖疱醅锫帔霈旆辔怦嘭堋蟛邳纰铍郫埤陴鼙貔圮仳擗罴蚍甓睥媲丿氕"
       "苤嫔颦牝榀娉俜枰鲆钋鄱皤叵钷笸珀攴镤噗蹼濮氆镨"},
      {'Q',
       "亓圻芪岐萁淇骐琪琦祺蛴綦蕲麒杞屺绮碛葺槭汔芡阡岍悭愆骞搴褰钤掮箝肷缱倩椠羟戕戗蜣锖樯嫱襁硗"
       "劁愀谯鞒诮妾惬箧锲衾芩嗪檎锓螓噙揿檠磬鲭黥謦苘圊邛筇跫銎蛩茕"},
      {'R', "蚺髯苒禳穰荛娆桡仞饪衽轫稔荏狨嵘蝾榕肜铷溽缛襦洳薷嚅濡颥朊蕤芮枘蚋睿偌箬"},
      {'S',
       "卅飒脎毵馓搡磉颡缫臊瘙埽啬铯穑铩痧裟鲨唼歃霎姗芟钐舢跚潸膻鄯嬗骟鳝觞殇熵绱艄筲劭猞畲佘厍滠"
       "麝诜哂矧谂渖胂蜃眚嵊蓍莳埘鲥豕谥舐弑轼贳筮铈殳姝纾倏菽秫塾沭腧澍摅涮闩孀妁搠蒴槊铄厶咝缌蛳"
       "锶厮澌汜兕姒祀泗驷耜嵩淞菘竦悚溲馊飕锼螋叟嗾瞍薮稣夙谡嗉愫涑簌觫狻荽濉睢眭燧邃谇荪狲飧隼榫"
       "娑睃嗍桫嗦唢"},
      {'T',
       "闼铊趿溻遢榻邰炱跆鲐薹肽钛昙郯钽锬忐铴羰镗溏瑭樘螗帑傥耥饕洮啕鼗铽忑慝滕绨缇醍鹈悌倜逖畋阗"
       "忝殄掭佻祧龆蜩鲦窕粜萜餮莛葶婷蜓霆梃佟茼砼恸仝钭骰堍酴钍菟彖疃煺暾饨豚氽佗坨沱砣跎酡橐鼍庹"
       "柝箨"},
      {'W',
       "佤腽娲剜纨芄琬畹菀绾脘罔辋魍偎逶葳隈煨沩涠闱帏嵬帷洧诿韪炜玮痿艉鲔猥軎娓阌汶雯刎璺蓊蕹倭莴"
       "幄渥肟硪龌兀邬圬浯鼯庑忤怃妩迕牾鹉仵阢杌芴婺骛鋈寤鹜焐痦"},
      {'X',
       "兮穸郗唏奚浠欷淅菥粞翕舾僖羲樨熹蟋醯曦鼷觋隰玺屣蓰徙葸禊阋舄柙狎硖遐瑕黠籼氙祆跹酰暹痫鹇娴"
       "冼猃跣藓燹岘苋霰芗葙庠饷飨鲞枭哓骁绡魈箫潇筱崤獬亵薤廨燮瀣榭躞绁偕勰撷缬昕歆鑫囟陉硎荇擤悻"
       "咻庥貅馐髹鸺岫溴盱诩栩煦勖洫顼醑糈蓿萱谖暄煊儇璇痃铉泫炫渲楦碹镟踅泶鳕谑埙獯薰曛醺峋恂洵浔"
       "鲟巽蕈徇"},
      {'Y',
       "伢岈琊痖迓揠垭娅砑氩恹崦湮鄢嫣闫妍筵兖俨偃厣魇谳滟焱赝鼹酽晏徉炀烊蛘鞅怏恙幺夭吆爻肴轺珧徭"
       "杳崾鹞曜靥晔烨揶铘邺谒猗漪噫黟圯诒怡迤饴贻眙酏咦痍嶷钇苡舣旖刈弋佚佾奕弈羿挹悒埸翊缢殪翳懿"
       "劓镱瘗癔熠茚洇氤铟喑堙夤狺鄞垠霪吲蚓胤瑛嘤撄罂璎鹦膺茔萦楹滢蓥潆嬴瀛郢颍瘿媵邕墉慵镛鳙饔喁"
       "俑甬攸呦鼬莸蚰蝣猷莠牖黝侑囿宥柚纡妤欤臾竽狳谀馀萸雩嵛揄窬觎瑜蝓舁伛俣圄圉庾瘐窳龉聿饫妪谕"
       "阈昱钰煜蜮毓燠鬻鹬眢鸢沅爰鼋橼塬媛瑗掾刖樾龠瀹钺芸昀纭殒狁郓恽愠韫"},
      {'Z',
       "咂甾崽簪昝糌趱瓒錾驵臧唣缯罾甑赜啧帻舴箦迮仄昃谮揸楂哳砟蚱痄齄砦瘵旃谵獐嫜璋蟑仉鄣幛嶂钊笊"
       "诏蜇谪摺磔辄赭褶柘鹧桢祯箴榛蓁胗轸畛稹缜圳鸩峥钲铮筝诤卮栀胝祗忮栉轵咫枳黹酯彘骘陟贽桎轾蛭"
       "踬觯螽舯冢踵胄籀荮纣酎绉侏邾洙茱铢槠潴橥舳瘃渚麈苎杼伫炷疰翥箸颛馔啭隹骓缒惴肫窀倬涿擢濯禚"
       "诼镯斫浞姊秭笫耔梓訾辎锱龇髭鲻眦恣赀孳缁腙偬诹陬鄹驺鲰俎躜缵攥蕞樽鳟撙阼胙祚"},
  };
  size_t checked = 0;
  for (const auto& [letter, characters] : sample) {
    const std::string gbk = Gbk(characters);
    // Steps two bytes at a time; the bound keeps a stray final byte from being read as a
    // character.
    for (size_t i = 0; i + 1 < gbk.size(); i += 2) {
      const std::string character = gbk.substr(i, 2);
      const std::string shown = gbk::ToUtf8Lossy(character);
      // Second level: rows 0xD8..0xF7, so neither the ranges nor their X gap decide.
      ASSERT_GE(CodeOf(character), 0xD8A1u) << shown;
      EXPECT_EQ(Initials(character), std::string(1, letter)) << shown;
      ++checked;
    }
  }
  EXPECT_GE(checked, 200u);
}

}  // namespace
}  // namespace mz::pinyin
