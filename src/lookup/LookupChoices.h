// The result records of the lookups. Each belongs to the calling form; the
// lookup service writes the user's choice into it. An empty code afterwards
// means that nothing was chosen.
#pragma once

#include <QString>

#include <cstdint>

struct DepartmentChoice {
    QString bmbm; // department code
    QString bmmc; // department name
    QString bmlx; // department type
    std::int32_t pszq = 0;
};

struct DepartmentClassChoice {
    QString bmflbm; // class code
    QString bmflmc; // class name
};

struct GoodsChoice {
    QString spbm; // goods code
    QString sphh; // article number
    QString spmc; // goods name
    std::int32_t phhs = 0;
    std::int32_t zmqy = 0;
    QString spcd;
    QString ggxh; // model (规格)
    double sl = 0;
    double xxsl = 0;
    QString jldw;
    QString sccsbm;
    std::int32_t bzq = 0;
    double xsdj = 0; // retail unit price
    double hyj = 0;
    double zhjj = 0;
    double zdsj = 0;
    double zgkc = 0;
    double zdkc = 0;
    QString jdrq;
    std::int32_t xskz = 0;
    std::int32_t jb = 0; // level in the goods tree
    QString sptm;        // barcode
    std::int32_t xh = 0;
    QString jldw_; // unit of the chosen barcode
    double dwbl = 0; // unit ratio of the chosen barcode
    double xsdj_ = 0;
    QString zmbm; // sub-code
    QString zmmc; // sub-code name
    QString zmgg; // sub-code model (规格)
    QString spfl;
};
