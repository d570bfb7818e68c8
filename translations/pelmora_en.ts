<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>ChartTool</name>
    <message>
        <source>Shows a saved CSV quote file or MetaStock ASCII history file as a chart.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FILE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the saved file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OHLC bars instead of candlesticks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the last N days in view</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>N</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a warning to mark, as YYYY-MM-DD=TEXT (repeatable)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DATE=TEXT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the window&apos;s size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WxH</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>save the window as a PNG picture and end</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PNG</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChartWindow</name>
    <message>
        <source>%1 - Chart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warnings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Candlesticks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Each day as a candlestick: hollow when it closed above its open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OHLC bars</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Each day as a bar: open to the left, close to the right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fewer days (+, or the mouse wheel)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More days (-, or the mouse wheel)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every day of the file (0, or a double click)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 to %2: %3 of %4 days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>   Open %1   High %2   Low %3   Close %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>   Volume %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Point at a day for its values. Wheel or + and - to zoom, drag or the arrow keys to move, 0 for all days.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Download the ticker list of a source, without the window.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The data source: %1 (default: the one last picked in the window).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read the tickers from this file, one a line, instead of the source&apos;s ticker list.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The start date, as in the window: between ten years and a week back (default: a year back).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yyyy-mm-dd</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save into this folder instead of the source&apos;s save folder (made when missing).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One CSV file per ticker (the default).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV files oldest day first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV files in the order the service sends them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV files of only the adjusted close and the volume (%1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All columns.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add the company name to each CSV file&apos;s name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No company names in file names.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One MetaStock ASCII history file per ticker.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One MetaStock daily-update file for all tickers.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The daily-update file&apos;s name (default: the window&apos;s, with today&apos;s date).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace an existing daily-update file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Also write what became of each ticker to this CSV file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show this help.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the version.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pelmora downloads daily price history for a list of tickers and saves it for charting programs. Without options it opens its window.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pelmora: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try &apos;pelmora --help&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pelmora %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nothing to do; a download needs --get.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--update-name and --replace go with --update.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pelmora: warning: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no source is called &apos;%1&apos;; there are %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>downloading from %1 is not available in this version.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is no date; write it as yyyy-mm-dd.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the start date must lie between %1 and %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pelmora: warning: %1 sends weekly data for about five or more years.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is no ticker list &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You need some symbols to download.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the save folder &apos;%1&apos; cannot be made.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 already exists; --replace replaces it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no private temporary folder could be made in &apos;%1&apos;: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the save folder &apos;%1&apos; is Pelmora&apos;s temporary folder &apos;%2&apos; or lies in it, where files are deleted; choose another.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>another Pelmora download is running (process %1); try again when it has ended.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>another Pelmora download is running; try again when it has ended.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the run lock &apos;%1&apos; cannot be written: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pelmora: the report &apos;%1&apos; could not be written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
Exit status:
  0  every ticker was saved
  1  some tickers were saved, some were not
  2  bad usage, or a run that could not start; nothing was downloaded or written
  3  nothing was saved
With --check: 0 when a history arrived, 2 for bad usage, 3 when none arrived.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check the connection to a source: one real request for TICKER (default: the first of the source&apos;s list), each step told in plain words; saves nothing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>For this run, the proxy to go through (http://, https://, socks5:// or socks5h://[user:password@]host[:port]), or none; instead of the Proxy setting and the environment&apos;s proxy variables.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>url</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--check takes one ticker; &apos;%1&apos; is one too many.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is no ticker.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no folder could be made in &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--proxy takes http://, https://, socks5:// or socks5h:// with a host (and :port, user:password@ where needed), or none; &apos;%1&apos; is none of these.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--check and --get exclude one another.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The save folder as a MetaStock data folder, a security per ticker.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The layout of the per-ticker files: csv, amibroker, ninjatrader, metatrader5 or custom (the stored one when not given).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--csv, --metastock, --update and --metastock-folder exclude one another.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--layout goes with the per-ticker text files (--csv).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;Save Adj Close&quot; (--adj-close) writes the CSV quote file of the adjusted close alone; the layout %1 needs the open, high and low as well.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adjust All Prices: open, high, low and close scaled by each day&apos;s adjusted close / close, in every output form (Yahoo, Yahoo Chart, Tiingo, EODHD). With --adj-close, CSV files keep the adjusted close alone and MetaStock files get the adjusted bars.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add New Days: where the save folder holds a ticker&apos;s file of this run&apos;s form (CSV, --metastock), ask only for the days since its newest one and add them; a file whose last days no longer agree with the service&apos;s is rewritten whole, and so is a file of another form. --update ignores it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 gives no adjusted close to adjust the prices by (--adjust).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;Save Adj Close&quot; (--adj-close) keeps only the adjusted close, and MetaStock files (--metastock, --update, --metastock-folder) need the open, high and low as well; leave it out, add --no-adj-close where the window stored it, or add --adjust for adjusted bars.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConnectionCheckDialog</name>
    <message>
        <source>Check Connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConsoleRunHost</name>
    <message>
        <source>pelmora: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>saved; warnings: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 tickers: %2 saved, %3 failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, %1 with warnings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Core</name>
    <message>
        <source>The MStock Update File Name is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Xfer Stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection closed gracefully.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The run was stopped.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DownloadCheckList</name>
    <message>
        <source>Saved: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved: %1
Warnings: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileError</name>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The ticker list &quot;%1&quot; was not read: its line %2 (&quot;%3&quot;) holds a control character, which no ticker has.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileUtils</name>
    <message>
        <source>%1 and the next %2 names are taken by others</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>&lt;html&gt;&lt;body&gt;&lt;h2&gt;Page not found&lt;/h2&gt;&lt;p&gt;The page &lt;b&gt;%1&lt;/b&gt; is not in this help file.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LayoutSetting</name>
    <message>
        <source>The settings file &quot;%1&quot; could not be written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The layout&apos;s separator must be one plain character, or &quot;tab&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The layout of your own cannot be used: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no layout &quot;%1&quot;; the layouts are %2.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainForm</name>
    <message>
        <source>Pelmora</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>v%1 is a work of ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save To</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Symbol/Ticker</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data Source</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Adj Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Symbol Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ascending Order</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MStock Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MStock Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MStock Update File Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Get Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Check All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Uncheck All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Delete All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Press F1 key for Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click Me to visit the Vantrel site</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your data will be saved here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pick folder where received data will be saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type symbol/ticker then hit Enter key.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Min=5 days   Max=10 years</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right click for Menu. You may paste here your tickers/ymbols list or drag + drop
text file listing your desired tickers/symbols.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pick a data source</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With Yahoo save only adjusted Close &amp; Volume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add the Symbol Name for the Ticker/Symbol to the file name. Recommended
for Vantrel6 users.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save in Ascending order so recent data is at the end of the file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save as a single file in ASCII csv format suitable for Metastock update file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save each symbol in it&apos;s own file as  ASCII csv data suitable for conversion to MetaStock format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The name you want for the MetaStock daily update file.
It is saved in the folder selected by Save To </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fetch the data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
That file is left as it is: the list shown is not written to it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You will get weekly data with MSN
if you ask for about 5 or more years of data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Folder/Directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is the Folder/Directory where your downloaded data will be saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You need some symbols to download.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Adj Close keeps only the adjusted close, and MStock Update and MStock Format need the open, high and low as well. Untick Save Adj Close, or save CSV files.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 already exists. Do you want to over write it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloading from %1 is not available in this version.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no private temporary folder to download into: none could be made in &quot;%1&quot;: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The save folder &quot;%1&quot; is Pelmora&apos;s temporary folder or lies in it, where files are deleted. Choose another folder with Save To.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another Pelmora download is running (process %1). Try again when it has ended.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another Pelmora download is running. Try again when it has ended.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The run lock &quot;%1&quot; cannot be written: %2. Nothing was downloaded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MetaStock Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save every symbol into the folder selected by Save To as a MetaStock data folder,
ready to chart in MetaStock.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Adj Close keeps only the adjusted close, and the layout %1 needs the open, high and low as well. Untick Save Adj Close, or choose the csv layout.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add New Days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adjust All Prices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fetch only the days since each saved file&apos;s newest day and add them to it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scale open, high, low and close by the adjusted close (Yahoo, Yahoo Chart, Tiingo, EODHD)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Retry Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show C&amp;hart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show R&amp;esults</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sa&amp;ve Results...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open Save Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; could not be opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The results could not be saved in &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every ticker of the list has been fetched already. Fetch them all again?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Settings...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check Co&amp;nnection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No folder could be made in &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>HTML Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open the help file %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The help file %1 has no topic for the context number %2.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ResultsView</name>
    <message>
        <source>Ticker</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reason</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warnings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>failed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RunController</name>
    <message>
        <source>Download List - %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Press F1 key for Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Press and hold ESC key to abort download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wait...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fetching %1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>We have problem: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ticker: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try remaining Symbols/Tickers?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RunOutcomes</name>
    <message>
        <source>the answer could not be converted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not fetched: only the first %1 tickers of a list are fetched in one run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not fetched: the service refused further requests</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not fetched: the run was stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not fetched</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 saved, %2 failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, %1 with warnings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SavedHistory</name>
    <message>
        <source>the file does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is larger than %1 MiB, the most a chart reads</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it cannot be read: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the line is longer than %1 characters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>more than %1 days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file holds no days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>this is no saved quote file: its first line is neither &quot;Date,Open,High,Low,Close,Volume&quot;, &quot;Date,AdjClose,Volume&quot; nor the header of a MetaStock ASCII history file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 fields where %2 are expected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the %1 %2 is not a number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a date in the regional short-date form %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>high</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>low</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>volume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>adjusted close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a day of %1 in the history of %2; a file of several tickers, such as the daily-update file, is no history</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the period %1 is not daily (D)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a MetaStock date (month/day/year)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is no calendar day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>open interest</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1/%2/%3 is no calendar day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 comes twice, at lines %2 and %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, line %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adj Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Defaults</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The scheme and host of each service (http:// or https://, an optional port). PELMORA_SERVICES, when set, replaces them all.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Service addresses</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time limit of a request</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Whole seconds, from 1 to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Time limit of a request (s):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Proxy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the environment&apos;s proxy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>http://, https://, socks5:// or socks5h://, a host, an optional :port and user name@; empty for the environment&apos;s proxy, none for no proxy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Proxy:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Proxy password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Proxy pass&amp;word:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yahoo Chart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yahoo Chart request interval</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Milliseconds from one request to the next, from 0 to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Request &amp;interval (ms):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yahoo Chart User-Agent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;User-Agent:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Requests</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 key:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The environment variable %1 is set and takes this key&apos;s place.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keys</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Layout of the text files:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Separator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Separator (one character, or tab):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Date form:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fields</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Fields:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A &amp;header line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no http:// or https:// address with a host (and nothing after it).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>give whole seconds from 1 to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>give an address http://, https://, socks5:// or socks5h:// with a host, an optional :port and user name@; empty for the environment&apos;s proxy, or none.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a password needs a proxy address with a user name (http://name@host:port).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>give whole milliseconds from 0 to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>only plain visible characters (ASCII) on one line.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the key holds blanks or characters that no key has. Enter it again, as %1 shows it.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsStore</name>
    <message>
        <source>Invalid data type for &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write the settings to &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pelmora&apos;s settings (%1), group %2, as the value %3, or in the environment variable %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 needs your key before it downloads anything. Enter it in %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The %1 key holds blanks or characters that no key has. Enter it again, as %1 shows it, in %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The address of %1, %2, is not an https address: Pelmora sends a key over https only (or to this computer).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pelmora::help::HelpWindow</name>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Home</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type in the keyword to find:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Index</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
