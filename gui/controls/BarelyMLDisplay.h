// A scrolling display of the small markup language (or of Markdown, converted
// first): paragraphs with headings, bold and italic, list items, admonitions,
// images, tables and links, each line group a block component stacked in a
// viewport. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class BarelyMLDisplay : public juce::Component
{
public:
    struct FileSource
    {
        virtual ~FileSource() = default;
        // An owned drawable for the file name; none when there is no such file.
        virtual std::unique_ptr<juce::Drawable> getDrawable(const juce::String& fileName) = 0;
    };

    struct LinkHandler
    {
        virtual ~LinkHandler() = default;
        // True when the handler dealt with the link itself.
        virtual bool handleLink(const juce::String& address) = 0;
    };

    BarelyMLDisplay();
    ~BarelyMLDisplay() override;

    void setMarkup(const juce::String& text);
    void setMarkdown(const juce::String& text);
    const juce::String& getMarkup() const { return markup; }

    static juce::String convertFromMarkdown(const juce::String& markdown);
    // A click on a link: the handler first; what it refuses goes to the
    // system's browser or mail program when it is a web or mail address.
    static void openLink(LinkHandler* handler, const juce::String& address);
    static juce::Colour parseColour(const juce::String& text, juce::Colour fallback);

    // Where links go that no handler takes; tests replace it. Returns whether
    // something was started.
    static std::function<bool(const juce::String&)> systemLinkOpener;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // Settings: change them before setMarkup (the background also works later).
    juce::StringPairArray namedColours{true}; // names match in any case
    juce::Colour backgroundColour{0xFFFFFFFF};
    juce::Colour tableCellColour;
    juce::Colour tableHeaderColour;
    int tableCellInset = 10;
    int tableCellGap = 2;
    int listIndentPerCharacter = 15;
    int bulletColumnWidth = 30;
    int margin = 20;
    int admonitionMarkerSize = 20;
    int admonitionTextInset = 10;
    int admonitionLineWidth = 2;
    FileSource* fileSource = nullptr;
    LinkHandler* linkHandler = nullptr;
    juce::Font font{15.0f};

    class Block : public juce::Component
    {
    public:
        explicit Block(BarelyMLDisplay& owner) : display(&owner) {}
        virtual void setContent(const juce::StringArray& lines, const juce::Font& font);
        virtual float heightForWidth(float width) = 0;
        virtual bool isFullWidth() { return false; }

        void mouseDown(const juce::MouseEvent& e) override;
        void mouseUp(const juce::MouseEvent& e) override;

        void setNamedColours(const juce::StringPairArray* colours);
        juce::AttributedString parseInlineMarkup(const juce::StringArray& lines, juce::Font font);
        // Rewrites the line's first link and makes it the block's link.
        juce::String parseLink(const juce::String& line) ;

        juce::Colour defaultColour{0xFF000000};
        juce::Colour currentColour{0xFF000000};
        const juce::StringPairArray* namedColours = nullptr;
        BarelyMLDisplay* display;
        juce::String link;
        juce::Point<float> mouseDownPosition;
    };

    class TextBlock;
    class ListItem;
    class AdmonitionBlock;
    class ImageBlock;
    class TableBlock;

    int getNumBlocks() const { return blocks.size(); }
    Block* getBlock(int index) const { return blocks[index]; }
    juce::Viewport& getViewport() { return viewport; }
    juce::Component& getContent() { return content; }

private:
    juce::String markup;
    juce::Viewport viewport;
    juce::Component content;
    juce::OwnedArray<Block> blocks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BarelyMLDisplay)
};

class BarelyMLDisplay::TextBlock : public Block
{
public:
    using Block::Block;
    void setContent(const juce::StringArray& lines, const juce::Font& font) override;
    float heightForWidth(float width) override;
    void paint(juce::Graphics& g) override;
    juce::AttributedString text;
};

class BarelyMLDisplay::ListItem : public Block
{
public:
    ListItem(BarelyMLDisplay& owner, const juce::String& line);
    float heightForWidth(float width) override;
    void paint(juce::Graphics& g) override;
    juce::AttributedString text, marker;
    int indent = 0;
    int markerWidth = 0;
};

class BarelyMLDisplay::AdmonitionBlock : public Block
{
public:
    AdmonitionBlock(BarelyMLDisplay& owner, const juce::String& line);
    float heightForWidth(float width) override;
    void paint(juce::Graphics& g) override;
    juce::AttributedString text;
    int kind = 0;
    int markerSize = 0, textInset = 0, lineWidth = 0;

private:
    int textWidthLoss() const { return markerSize + 2 * (lineWidth + textInset); }
};

class BarelyMLDisplay::ImageBlock : public Block
{
public:
    ImageBlock(BarelyMLDisplay& owner, const juce::String& line);
    float heightForWidth(float width) override;
    void paint(juce::Graphics& g) override;
    void resized() override {}
    juce::AttributedString message;
    std::unique_ptr<juce::Drawable> drawable;
    int maxWidth = -1;

private:
    float drawnWidth(float width) const { return maxWidth > 0 ? juce::jmin(width, float(maxWidth)) : width; }
};

class BarelyMLDisplay::TableBlock : public Block
{
public:
    explicit TableBlock(BarelyMLDisplay& owner);
    ~TableBlock() override;
    void resized() override;
    void setContent(const juce::StringArray& lines, const juce::Font& font) override;
    float heightForWidth(float width) override;
    bool isFullWidth() override { return true; }

    struct Cell
    {
        juce::AttributedString text;
        std::unique_ptr<juce::Drawable> image;
        juce::String link;
        bool isHeader = false;
        float width = 0, height = 0;
    };

    class Table : public juce::Component
    {
    public:
        void mouseDown(const juce::MouseEvent& e) override;
        void mouseUp(const juce::MouseEvent& e) override;
        void paint(juce::Graphics& g) override;
        // The cell whose painted rectangle holds the point, or null.
        Cell* cellAt(juce::Point<float> p);

        juce::OwnedArray<juce::OwnedArray<Cell>> rows;
        juce::Array<float> columnWidths, rowHeights;
        juce::Colour cellColour, headerColour;
        int cellInset = 0, gap = 0, left = 0;
        juce::Point<float> mouseDownPosition;
        BarelyMLDisplay* display = nullptr;

    private:
        template <typename Visit> void forEachCell(Visit&& visit);
    };

    // Scrolls the table sideways; vertical wheel and drags go on to the
    // display's own viewport.
    class InnerViewport : public juce::Viewport
    {
    public:
        void mouseDown(const juce::MouseEvent& e) override;
        void mouseDrag(const juce::MouseEvent& e) override;
        void mouseUp(const juce::MouseEvent& e) override;
        void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    private:
        juce::Viewport* outer();
    };

    FileSource* fileSource = nullptr;
    InnerViewport viewport;
    Table table;
};
