#include "InitCommand.h"

#include "ServiceOptions.h"

#include "dataservice/ClientDataSet.h"
#include "dataservice/DataServiceClient.h"
#include "service/DataServiceFactory.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

struct InitArguments {
    DataServiceOptions service;
    DatabaseInitialisation init;
};

// Reads the command line into `parsed`; false with the reason in *error.
bool parseInitArguments(const QStringList &arguments, InitArguments *parsed, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Sets a database up for GoodsBack: schema, month tables, "
                                                    "system parameters and the first operator."));
    const ServiceOptions service;
    const QCommandLineOption operatorCode(QStringLiteral("operator"), QStringLiteral("Code of the first operator."), QStringLiteral("code"));
    const QCommandLineOption operatorName(QStringLiteral("operator-name"), QStringLiteral("Name of the first operator."), QStringLiteral("name"));
    const QCommandLineOption unitType(QStringLiteral("unit-type"), QStringLiteral("Unit type of the installation (00: head office)."), QStringLiteral("type"), QStringLiteral("00"));
    const QCommandLineOption goLive(QStringLiteral("go-live"), QStringLiteral("The month the system goes into use (default: the current month)."), QStringLiteral("YYYYMM"));
    const QCommandLineOption force(QStringLiteral("force"), QStringLiteral("Also on a database that holds data (its rows are kept)."));
    parser.addOptions(service.all());
    parser.addOptions({operatorCode, operatorName, unitType, goLive, force});
    parser.addHelpOption();
    QStringList withoutCommand = arguments;
    if (withoutCommand.size() > 1)
        withoutCommand.removeAt(1); // "init"
    if (!parser.parse(withoutCommand)) {
        *error = parser.errorText();
        return false;
    }
    if (parser.isSet(QStringLiteral("help")) || !parser.positionalArguments().isEmpty()) {
        *error = parser.positionalArguments().isEmpty()
            ? parser.helpText()
            : QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first());
        return false;
    }
    service.read(parser, &parsed->service);
    parsed->service.goLiveMonth = parser.value(goLive);
    parsed->init.operatorCode = parser.value(operatorCode).trimmed();
    parsed->init.operatorName = parser.value(operatorName).trimmed();
    parsed->init.unitType = parser.value(unitType).trimmed();
    parsed->init.force = parser.isSet(force);
    if (parsed->service.databaseUrl.isEmpty())
        *error = QStringLiteral("init needs --database URL");
    else if (parsed->init.operatorCode.isEmpty() || parsed->init.operatorName.isEmpty())
        *error = QStringLiteral("init needs --operator CODE and --operator-name NAME (the first operator)");
    else if (parsed->init.operatorCode.size() > 10 || parsed->init.operatorName.size() > 20)
        *error = QStringLiteral("the operator code takes at most 10 characters, the name at most 20");
    else if (!QRegularExpression(QStringLiteral("^\\d{2}$")).match(parsed->init.unitType).hasMatch())
        *error = QStringLiteral("--unit-type takes two digits (00: head office)");
    else
        return true;
    return false;
}

QString parameter(const ClientDataSet &parameters, const QString &key)
{
    for (int r = 1; r <= parameters.recordCount(); ++r)
        if (parameters.asString(r, QStringLiteral("f_Csmc")).compare(key, Qt::CaseInsensitive) == 0)
            return parameters.asString(r, QStringLiteral("f_csz"));
    return QString();
}

} // namespace

int RunInitCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    InitArguments parsed;
    QString error;
    if (!parseInitArguments(arguments, &parsed, &error)) {
        err << "goodsback init: " << error << Qt::endl;
        return 2;
    }
    parsed.service.initialise = parsed.init;
    const std::optional<DataServiceClient> opened = OpenServiceClient(parsed.service, &error);
    if (!opened) {
        err << "goodsback init: " << error << Qt::endl;
        return 1;
    }
    const DataServiceClient &client = *opened;
    ClientDataSet parameters;
    client.GetSystemParameters(parameters);
    out << "Set up " << parsed.service.databaseUrl.section(QLatin1Char(':'), 0, 0) << " database for GoodsBack:" << Qt::endl
        << "  unit type " << parameter(parameters, QStringLiteral("dwlx")) << ", go-live month "
        << parameter(parameters, QStringLiteral("qyny")) << ", current month " << parameter(parameters, QStringLiteral("dqny"))
        << Qt::endl
        << "  operator " << parsed.init.operatorCode << " " << parsed.init.operatorName << Qt::endl
        << "Next: load the master data (goodsback load-master --database URL KIND FILE; see examples/),"
        << " then start the host: goodsback --database URL --operator " << parsed.init.operatorCode << Qt::endl;
    return 0;
}
